// Interpreter benchmarks: a three-step request (service, method returning an object, property of
// that object) and a one-step request (service, method with two arguments) through
// Interpreter::execute, beside the same calls made directly through the reflectors and, for the
// one-step request, RTTR's call by name.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BinaryMethods.h"
#include "RttrPeers.h"
#include "framework/PropertyNotifierImpl.h"
#include "framework/UnifiedBusinessObject.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Request.h"
#include "reflection/ActualParameter.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/NonListProperty.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Properties.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"

#if PLEXA_BENCH_WITH_RTTR
#include <rttr/registration>
#include <rttr/type>
#endif

namespace {

using namespace PlexaUnified;

// Adds no tables of its own: makeCallReflector fills the inherited property table and
// makeServiceReflector the method table, each after construction.
class BenchReflector : public Reflector {
public:
    std::shared_ptr<FormalParameter> toFormalParameter() override { return nullptr; }
};

// The business object reached from the service. Its interface name chooses the reflector
// factory: "BenchCall" hands out a reflector made once and kept with the object, "BenchFreshCall"
// makes a new reflector (with its tables) on every lookup, as many plug-ins do.
class CallObject : public UnifiedBusinessObject {
public:
    explicit CallObject(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}

    void addObserver(std::weak_ptr<UnifiedBusinessObjectObserver>) override {}
    void removeObserver(std::weak_ptr<UnifiedBusinessObjectObserver>) override {}
    std::shared_ptr<UnifiedBusinessObjectNotifiers> getUnifiedBusinessObjectNotifiers() override {
        return nullptr;
    }
    std::string getGuid() override { return "bench-call"; }
    std::string toString() override { return getInterfaceName(); }
    std::string getInterfaceName() override { return interfaceName_; }

    int duration = 42;
    // Set by World for the "BenchCall" object only. It stays null on the "BenchFreshCall" object,
    // whose factory never reads it.
    std::shared_ptr<Reflector> reflector;

private:
    std::string interfaceName_;
};

class CallValue : public UntypedObjectReturnValue {
public:
    // The base class is initialised before call_, so the interface name is read while call still
    // holds the object; the move comes after.
    explicit CallValue(std::shared_ptr<CallObject> call)
        : UntypedObjectReturnValue(call->getInterfaceName()), call_(std::move(call)) {}
    std::string getString() override { return call_->getGuid(); }
    // Nothing is cached here, so each call is a new factory lookup. This is where the kept and the
    // fresh variant part ways.
    std::shared_ptr<Reflector> getReflector() override {
        return ReflectorFactory::GetReflector(call_);
    }

private:
    std::shared_ptr<CallObject> call_;
};

class GetActiveCall : public Method {
public:
    explicit GetActiveCall(std::shared_ptr<CallObject> call)
        : Method("BenchCall", "", "getActiveCall"), call_(std::move(call)) {}
    // Null is tested first and counts as "no parameters", the form BM_DirectReflectedCalls passes.
    bool acceptsParameters(std::shared_ptr<ParametersCollection> p) override {
        return !p || p->size() == 0;
    }
    // Each call allocates a new CallValue around the same shared CallObject.
    std::shared_ptr<ReturnValue> invoke(std::shared_ptr<ParametersCollection>) override {
        return std::make_shared<CallValue>(call_);
    }

private:
    std::shared_ptr<CallObject> call_;
};

class DurationProperty : public NonListProperty {
public:
    // The pointer is raw because the kept reflector is owned by the CallObject itself; a
    // shared_ptr back to it would form a cycle that is never freed. The object must therefore
    // outlive the property.
    explicit DurationProperty(CallObject* call)
        : NonListProperty("int", "Duration", true, true, std::make_shared<PropertyNotifierImpl>()),
          call_(call) {}
    std::shared_ptr<ReturnValue> getValue() override {
        // durationOf casts to exactly this type without a check, so the two must change together.
        return std::make_shared<TypedReturnValue<int>>("int", call_->duration);
    }
    bool acceptsSetParameters(std::shared_ptr<ParametersCollection>) override { return false; }
    std::shared_ptr<ReturnValue> setValue(std::shared_ptr<ParametersCollection>) override {
        return nullptr;
    }

private:
    CallObject* call_;
};

std::shared_ptr<Reflector> makeCallReflector(CallObject* call) {
    auto reflector = std::make_shared<BenchReflector>();
    reflector->Properties()->addProperty(std::make_shared<DurationProperty>(call));
    return reflector;
}

std::shared_ptr<Reflector> makeServiceReflector(const std::shared_ptr<CallObject>& call) {
    auto reflector = std::make_shared<BenchReflector>();
    reflector->Methods()->addMethod(std::make_shared<GetActiveCall>(call));
    return reflector;
}

struct World {
    World() {
        call = std::make_shared<CallObject>("BenchCall");
        // Must be set before the first lookup, since the "BenchCall" factory returns this field as
        // it stands.
        call->reflector = makeCallReflector(call.get());
        ReflectorFactory::AddReflectorFactoryMethod(
            "BenchCall", [](std::shared_ptr<UnifiedBusinessObject> object) {
                // The unchecked cast holds only while every object with this interface name is a
                // CallObject.
                return std::static_pointer_cast<CallObject>(object)->reflector;
            });
        freshCall = std::make_shared<CallObject>("BenchFreshCall");
        ReflectorFactory::AddReflectorFactoryMethod(
            "BenchFreshCall", [](std::shared_ptr<UnifiedBusinessObject> object) {
                // The new reflector does not keep the object alive; World's freshCall member does.
                return makeCallReflector(static_cast<CallObject*>(object.get()));
            });

        // The keys must match the names serviceFor returns, because BM_DirectReflectedCalls
        // dereferences the result of find without testing it.
        reflectors = std::make_shared<Interpreter::ReflectorMap>();
        (*reflectors)["Calls"] = makeServiceReflector(call);
        (*reflectors)["FreshCalls"] = makeServiceReflector(freshCall);
    }

    std::shared_ptr<CallObject> call;
    std::shared_ptr<CallObject> freshCall;
    std::shared_ptr<Interpreter::ReflectorMap> reflectors;
};

// Argument 0: the object's reflector is kept; 1: it is made on every lookup.
const char* serviceFor(const benchmark::State& state) {
    return state.range(0) == 0 ? "Calls" : "FreshCalls";
}

std::string pathFor(const benchmark::State& state) {
    // Argument 0 gives "Calls/getActiveCall/Duration", argument 1
    // "FreshCalls/getActiveCall/Duration".
    return std::string(serviceFor(state)) + "/getActiveCall/Duration";
}

World& world() {
    // Built on the first call and then shared by all runs. The benchmarks call world() before
    // their loops, so this setup is not timed.
    static World instance;
    return instance;
}

int durationOf(const std::shared_ptr<ReturnValue>& value) {
    // Unchecked: the value must be non-null and hold a TypedReturnValue<int>, as
    // DurationProperty::getValue returns.
    return std::static_pointer_cast<TypedReturnValue<int>>(value)->getReturnValue();
}

// The request is built inside the loop: a request is consumed by its execution.
void BM_InterpreterExecute(benchmark::State& state) {
    Interpreter interpreter(world().reflectors);
    const std::string path = pathFor(state);
    for (auto _ : state) {
        auto request = std::make_shared<Request>(path);
        auto result = interpreter.execute(std::move(request));
        benchmark::DoNotOptimize(durationOf(result->getResult()));
    }
}
BENCHMARK(BM_InterpreterExecute)->ArgName("freshReflector")->Arg(0)->Arg(1);

// execute alone: the requests are built in batches with the timer paused.
void BM_InterpreterExecuteOnly(benchmark::State& state) {
    // Pausing the timer has a cost of its own, so it happens once per batch: 1000 iterations
    // refill twice, at iterations 0 and 512.
    constexpr std::size_t kBatch = 512;
    Interpreter interpreter(world().reflectors);
    const std::string path = pathFor(state);
    std::vector<std::shared_ptr<Request>> requests;
    requests.reserve(kBatch);
    // Starting at the end of a batch makes the first iteration fill the vector.
    std::size_t next = kBatch;
    for (auto _ : state) {
        if (next == kBatch) {
            state.PauseTiming();
            // The used requests are destroyed here, while the timer is paused; the vector keeps
            // its capacity.
            requests.clear();
            for (std::size_t i = 0; i < kBatch; ++i) {
                requests.push_back(std::make_shared<Request>(path));
            }
            next = 0;
            state.ResumeTiming();
        }
        // The pointer is copied, not moved, so the vector still owns the request and its
        // destruction stays out of the timing. Advancing next ensures no request is executed
        // twice.
        auto result = interpreter.execute(requests[next++]);
        benchmark::DoNotOptimize(durationOf(result->getResult()));
    }
}
BENCHMARK(BM_InterpreterExecuteOnly)->ArgName("freshReflector")->Arg(0)->Arg(1);

// The same three calls by hand: find the service's reflector by name, invoke the method, follow
// the returned object to its reflector and read the property.
void BM_DirectReflectedCalls(benchmark::State& state) {
    const auto reflectors = world().reflectors;
    const char* const serviceName = serviceFor(state);
    for (auto _ : state) {
        // The three strings are built inside the loop, so their construction is part of the
        // measured time.
        const std::string service = serviceName;
        const std::string method = "getActiveCall";
        const std::string property = "Duration";
        std::shared_ptr<Reflector> serviceReflector = reflectors->find(service)->second;
        std::shared_ptr<ParametersCollection> none;
        auto call = serviceReflector->Methods()->getMethod(method, none)->invoke(none);
        // With argument 1 getReflector builds a whole reflector here, and that temporary lives
        // until the end of this statement.
        auto value = call->getReflector()->Properties()->getProperty(property)->getValue();
        benchmark::DoNotOptimize(durationOf(value));
    }
}
// Takes the same two arguments as the interpreter benchmarks, so rows with equal freshReflector
// values can be compared.
BENCHMARK(BM_DirectReflectedCalls)->ArgName("freshReflector")->Arg(0)->Arg(1);

// --- One step after the service: "Calculator/add" with two ints attached to "add". ---

class Calculator {
public:
    virtual ~Calculator() = default;
    virtual int add(int a, int b) { return a + b; }
    virtual int subtract(int a, int b) { return a - b; }
    virtual int multiply(int a, int b) { return a * b; }
    virtual int maximum(int a, int b) { return a < b ? b : a; }
    virtual int minimum(int a, int b) { return a < b ? a : b; }
};

using Binary = int (Calculator::*)(int, int);

// A method of two ints on the non-owning accessors and the recycled result, the shape the
// builder makes.
using BinaryMethod = benchsupport::LeanBinaryMethod<Calculator>;

// A read-only int property of the service, so that a step is first tried (and missed) as one.
class IntProperty : public NonListProperty {
public:
    explicit IntProperty(const std::string& name)
        : NonListProperty("int", name, true, false, std::make_shared<PropertyNotifierImpl>()) {}
    std::shared_ptr<ReturnValue> getValue() override {
        return TypedReturnValue<int>::make("int", 1);
    }
    bool acceptsSetParameters(std::shared_ptr<ParametersCollection>) override { return false; }
    std::shared_ptr<ReturnValue> setValue(std::shared_ptr<ParametersCollection>) override {
        return nullptr;
    }
};

// The calculator service; argument "properties": 0 gives its reflector no properties (the step
// skips the property table), 1 gives it three (the step misses "add" in them first).
struct CalculatorWorld {
    explicit CalculatorWorld(bool withProperties) {
        auto reflector = std::make_shared<BenchReflector>();
        const std::pair<const char*, Binary> methods[] = {{"add", &Calculator::add},
                                                          {"subtract", &Calculator::subtract},
                                                          {"multiply", &Calculator::multiply},
                                                          {"maximum", &Calculator::maximum},
                                                          {"minimum", &Calculator::minimum}};
        for (const auto& [name, fn] : methods) {
            reflector->Methods()->addMethod(std::make_shared<BinaryMethod>(calculator, name, fn));
        }
        if (withProperties) {
            for (const char* name : {"Mode", "Precision", "Version"}) {
                reflector->Properties()->addProperty(std::make_shared<IntProperty>(name));
            }
        }
        reflectors = std::make_shared<Interpreter::ReflectorMap>();
        (*reflectors)["Calculator"] = std::move(reflector);
        parameters = benchsupport::twoInts();
        prototype = std::make_shared<Request>("Calculator/add");
        prototype->addParameterCollectionToMethod("add", parameters);
    }

    std::shared_ptr<Calculator> calculator = std::make_shared<Calculator>();
    std::shared_ptr<Interpreter::ReflectorMap> reflectors;
    std::shared_ptr<ParametersCollection> parameters;
    std::shared_ptr<Request> prototype;
};

CalculatorWorld& calculatorWorld(const benchmark::State& state) {
    static CalculatorWorld without(false);
    static CalculatorWorld with(true);
    return state.range(0) == 0 ? without : with;
}

int intOf(const std::shared_ptr<ReturnValue>& value) {
    return std::static_pointer_cast<TypedReturnValue<int>>(value)->getReturnValue();
}

// execute alone: copies of the prebuilt request are made in batches with the timer paused.
void BM_InterpreterOneStep(benchmark::State& state) {
    constexpr std::size_t kBatch = 512;
    CalculatorWorld& w = calculatorWorld(state);
    Interpreter interpreter(w.reflectors);
    std::vector<std::shared_ptr<Request>> requests;
    requests.reserve(kBatch);
    std::size_t next = kBatch;
    for (auto _ : state) {
        if (next == kBatch) {
            state.PauseTiming();
            requests.clear();
            for (std::size_t i = 0; i < kBatch; ++i) {
                requests.push_back(std::make_shared<Request>(*w.prototype));
            }
            next = 0;
            state.ResumeTiming();
        }
        auto result = interpreter.execute(requests[next++]);
        benchmark::DoNotOptimize(intOf(result->getResult()));
    }
}
BENCHMARK(BM_InterpreterOneStep)->ArgName("properties")->Arg(0)->Arg(1);

// A host running one prebuilt request again and again: each run copies it and executes the copy.
void BM_InterpreterOneStepCopies(benchmark::State& state) {
    CalculatorWorld& w = calculatorWorld(state);
    Interpreter interpreter(w.reflectors);
    for (auto _ : state) {
        auto result = interpreter.execute(std::make_shared<Request>(*w.prototype));
        benchmark::DoNotOptimize(intOf(result->getResult()));
    }
}
BENCHMARK(BM_InterpreterOneStepCopies)->ArgName("properties")->Arg(0)->Arg(1);

// The same step by hand: the service's reflector by name, getMethod(name, parameters), invoke.
void BM_DirectOneStep(benchmark::State& state) {
    CalculatorWorld& w = calculatorWorld(state);
    const auto reflectors = w.reflectors;
    const std::shared_ptr<ParametersCollection> parameters = w.parameters;
    const std::string service = "Calculator";
    const std::string method = "add";
    for (auto _ : state) {
        std::shared_ptr<Reflector> reflector = reflectors->find(service)->second;
        auto result = reflector->Methods()->getMethod(method, parameters)->invoke(parameters);
        benchmark::DoNotOptimize(intOf(result));
    }
}
BENCHMARK(BM_DirectOneStep)->ArgName("properties")->Arg(0)->Arg(1);

#if PLEXA_BENCH_WITH_RTTR
// The peer's by-name call with overload resolution on the arguments.
void BM_RttrOneStepByName(benchmark::State& state) {
    benchsupport::rttrInvokeByName<Calculator>(state);
}
BENCHMARK(BM_RttrOneStepByName);
#endif

}  // namespace

#if PLEXA_BENCH_WITH_RTTR
RTTR_REGISTRATION {
    benchsupport::registerWithRttr<Calculator>("Calculator");
}
#endif

BENCHMARK_MAIN();
