// Interpreter benchmark: a three-step request (service, method returning an object, property of
// that object) through Interpreter::execute, beside the same three calls made directly through
// the reflectors.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "framework/PropertyNotifierImpl.h"
#include "framework/UnifiedBusinessObject.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Request.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/NonListProperty.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Properties.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"

namespace {

using namespace PlexaUnified;

class BenchReflector : public Reflector {
public:
    std::shared_ptr<FormalParameter> toFormalParameter() override { return nullptr; }
};

// The business object reached from the service; its reflector is made once, as a plug-in's
// reflector factory would keep it.
class CallObject : public UnifiedBusinessObject {
public:
    void addObserver(std::weak_ptr<UnifiedBusinessObjectObserver>) override {}
    void removeObserver(std::weak_ptr<UnifiedBusinessObjectObserver>) override {}
    std::shared_ptr<UnifiedBusinessObjectNotifiers> getUnifiedBusinessObjectNotifiers() override {
        return nullptr;
    }
    std::string getGuid() override { return "bench-call"; }
    std::string toString() override { return getInterfaceName(); }
    std::string getInterfaceName() override { return "BenchCall"; }

    int duration = 42;
    std::shared_ptr<Reflector> reflector;
};

class CallValue : public UntypedObjectReturnValue {
public:
    explicit CallValue(std::shared_ptr<CallObject> call)
        : UntypedObjectReturnValue("BenchCall"), call_(std::move(call)) {}
    std::string getString() override { return call_->getGuid(); }
    std::shared_ptr<Reflector> getReflector() override {
        return ReflectorFactory::GetReflector(call_);
    }

private:
    std::shared_ptr<CallObject> call_;
};

class GetActiveCall : public Method {
public:
    explicit GetActiveCall(std::weak_ptr<CallObject> call)
        : Method("BenchCall", "", "getActiveCall"), call_(std::move(call)) {}
    bool acceptsParameters(std::shared_ptr<ParametersCollection> p) override {
        return !p || p->size() == 0;
    }
    std::shared_ptr<ReturnValue> invoke(std::shared_ptr<ParametersCollection>) override {
        return std::make_shared<CallValue>(call_.lock());
    }

private:
    std::weak_ptr<CallObject> call_;
};

class DurationProperty : public NonListProperty {
public:
    explicit DurationProperty(CallObject* call)
        : NonListProperty("int", "Duration", true, true, std::make_shared<PropertyNotifierImpl>()),
          call_(call) {}
    std::shared_ptr<ReturnValue> getValue() override {
        return std::make_shared<TypedReturnValue<int>>("int", call_->duration);
    }
    bool acceptsSetParameters(std::shared_ptr<ParametersCollection>) override { return false; }
    std::shared_ptr<ReturnValue> setValue(std::shared_ptr<ParametersCollection>) override {
        return nullptr;
    }

private:
    CallObject* call_;
};

struct World {
    World() {
        call = std::make_shared<CallObject>();
        auto callReflector = std::make_shared<BenchReflector>();
        callReflector->Properties()->addProperty(std::make_shared<DurationProperty>(call.get()));
        call->reflector = callReflector;
        ReflectorFactory::AddReflectorFactoryMethod(
            "BenchCall", [](std::shared_ptr<UnifiedBusinessObject> object) {
                return std::static_pointer_cast<CallObject>(object)->reflector;
            });

        auto serviceReflector = std::make_shared<BenchReflector>();
        serviceReflector->Methods()->addMethod(std::make_shared<GetActiveCall>(call));
        reflectors = std::make_shared<Interpreter::ReflectorMap>();
        (*reflectors)["Calls"] = serviceReflector;
    }

    std::shared_ptr<CallObject> call;
    std::shared_ptr<Interpreter::ReflectorMap> reflectors;
};

World& world() {
    static World instance;
    return instance;
}

int durationOf(const std::shared_ptr<ReturnValue>& value) {
    return std::static_pointer_cast<TypedReturnValue<int>>(value)->getReturnValue();
}

// The request is built inside the loop: a request is consumed by its execution.
void BM_InterpreterExecute(benchmark::State& state) {
    Interpreter interpreter(world().reflectors);
    for (auto _ : state) {
        auto request = std::make_shared<Request>("Calls/getActiveCall/Duration");
        auto result = interpreter.execute(request);
        benchmark::DoNotOptimize(durationOf(result->getResult()));
    }
}
BENCHMARK(BM_InterpreterExecute);

// The same three calls by hand: find the service's reflector by name, invoke the method, follow
// the returned object to its reflector and read the property.
void BM_DirectReflectedCalls(benchmark::State& state) {
    const auto reflectors = world().reflectors;
    for (auto _ : state) {
        const std::string service = "Calls";
        const std::string method = "getActiveCall";
        const std::string property = "Duration";
        std::shared_ptr<Reflector> serviceReflector = reflectors->find(service)->second;
        std::shared_ptr<ParametersCollection> none;
        auto call = serviceReflector->Methods()->getMethod(method, none)->invoke(none);
        auto value = call->getReflector()->Properties()->getProperty(property)->getValue();
        benchmark::DoNotOptimize(durationOf(value));
    }
}
BENCHMARK(BM_DirectReflectedCalls);

}  // namespace

BENCHMARK_MAIN();
