// Benchmarks of reflected calls (beside a direct virtual call and RTTR's invoke by name) and of
// parsing parameters from text.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BinaryMethods.h"
#include "RttrPeers.h"
#include "reflection/ActualParameter.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Reflector.h"
#include "reflection/ToFormalParameterConversions.h"
#include "reflection/TypedArguments.h"
#include "reflection/TypedReturnValue.h"

#if PLEXA_BENCH_WITH_RTTR
#include <rttr/registration>
#include <rttr/type>
#endif

namespace {

using namespace PlexaUnified;

// The reflected object: a small calculator with a few methods, so lookups search a real table.
class Calculator {
public:
    virtual ~Calculator() = default;
    virtual int add(int a, int b) { return a + b; }
    virtual int subtract(int a, int b) { return a - b; }
    virtual int multiply(int a, int b) { return a * b; }
    virtual int negate(int a) { return -a; }
    virtual int zero() { return 0; }
    virtual int absolute(int a) { return a < 0 ? -a : a; }
    virtual int maximum(int a, int b) { return a < b ? b : a; }
    virtual int minimum(int a, int b) { return a < b ? a : b; }
};

using Binary = int (Calculator::*)(int, int);
using benchsupport::twoInts;

// A method taking two ints: the shape plug-ins write by hand.
using BinaryMethod = benchsupport::AtCastBinaryMethod<Calculator>;

// The same method on the non-owning accessors and the recycled result: the shape generated and
// hot method code should take.
using LeanBinaryMethod = benchsupport::LeanBinaryMethod<Calculator>;

// The same method with the adapter for hand-written members (TypedArguments).
using AdapterBinaryMethod = benchsupport::AdapterBinaryMethod<Calculator>;

template <typename M>
class CalculatorReflectorOf : public Reflector {
public:
    explicit CalculatorReflectorOf(std::shared_ptr<Calculator> target) {
        Methods()->addMethod(std::make_shared<M>(target, "add", &Calculator::add));
        Methods()->addMethod(std::make_shared<M>(target, "subtract", &Calculator::subtract));
        Methods()->addMethod(std::make_shared<M>(target, "multiply", &Calculator::multiply));
        Methods()->addMethod(std::make_shared<M>(target, "maximum", &Calculator::maximum));
        Methods()->addMethod(std::make_shared<M>(target, "minimum", &Calculator::minimum));
    }
    std::shared_ptr<FormalParameter> toFormalParameter() override { return {}; }
};
using CalculatorReflector = CalculatorReflectorOf<BinaryMethod>;

void BM_ReflectedCall(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    CalculatorReflector reflector(calculator);
    std::shared_ptr<PlexaUnified::Methods> methods = reflector.Methods();
    auto parameters = std::make_shared<ParametersCollection>();
    parameters->push_back(std::make_shared<ActualParameter<int>>("int", "a", 20));
    parameters->push_back(std::make_shared<ActualParameter<int>>("int", "b", 22));
    const std::string name = "add";
    for (auto _ : state) {
        std::shared_ptr<Method> method = methods->getMethod(name, parameters);
        std::shared_ptr<ReturnValue> result = method->invoke(parameters);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReflectedCall);

// By name, on methods written against the non-owning accessors.
void BM_ReflectedCallLean(benchmark::State& state) {
    CalculatorReflectorOf<LeanBinaryMethod> reflector(std::make_shared<Calculator>());
    std::shared_ptr<PlexaUnified::Methods> methods = reflector.Methods();
    auto parameters = twoInts();
    const std::string name = "add";
    for (auto _ : state) {
        std::shared_ptr<Method> method = methods->getMethod(name, parameters);
        std::shared_ptr<ReturnValue> result = method->invoke(parameters);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReflectedCallLean);

// By name, on methods written with the adapter (TypedArguments).
void BM_ReflectedCallAdapter(benchmark::State& state) {
    CalculatorReflectorOf<AdapterBinaryMethod> reflector(std::make_shared<Calculator>());
    std::shared_ptr<PlexaUnified::Methods> methods = reflector.Methods();
    auto parameters = twoInts();
    const std::string name = "add";
    for (auto _ : state) {
        std::shared_ptr<Method> method = methods->getMethod(name, parameters);
        std::shared_ptr<ReturnValue> result = method->invoke(parameters);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReflectedCallAdapter);

// The method looked up once, then invoked with its arguments (a caller that caches it).
template <typename M>
void BM_ReflectedCallCached(benchmark::State& state) {
    CalculatorReflectorOf<M> reflector(std::make_shared<Calculator>());
    auto parameters = twoInts();
    std::shared_ptr<Method> method = reflector.Methods()->getMethod("add", parameters);
    for (auto _ : state) {
        std::shared_ptr<ReturnValue> result = method->invoke(parameters);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK_TEMPLATE(BM_ReflectedCallCached, BinaryMethod);
BENCHMARK_TEMPLATE(BM_ReflectedCallCached, LeanBinaryMethod);
BENCHMARK_TEMPLATE(BM_ReflectedCallCached, AdapterBinaryMethod);

// The step a reflected call cannot leave out: invoke() hands back its result as a
// std::shared_ptr<ReturnValue>, one heap block per call (RTTR returns a variant by value).
void BM_MakeIntReturnValue(benchmark::State& state) {
    int value = 42;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        std::shared_ptr<ReturnValue> result = std::make_shared<TypedReturnValue<int>>("int", value);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MakeIntReturnValue);

// The same result in a recycled block (TypedReturnValue<int>::make).
void BM_MakeIntReturnValueRecycled(benchmark::State& state) {
    int value = 42;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        std::shared_ptr<ReturnValue> result = TypedReturnValue<int>::make("int", value);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MakeIntReturnValueRecycled);

// The other step of a hand-written method: reading two int arguments, as existing plug-ins do
// (at(): a handle copied per argument, then a dynamic cast) and with the adapter.
void BM_ReadTwoIntsAtDynamicCast(benchmark::State& state) {
    auto parameters = twoInts();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parameters);
        const auto* a = dynamic_cast<const ActualParameter<int>*>(parameters->at(0).get());
        const auto* b = dynamic_cast<const ActualParameter<int>*>(parameters->at(1).get());
        int sum = a->getParameterValue() + b->getParameterValue();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadTwoIntsAtDynamicCast);

void BM_ReadTwoIntsTypedArguments(benchmark::State& state) {
    auto parameters = twoInts();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parameters);
        const TypedArguments<int, int> arguments(parameters);
        int sum = arguments ? arguments.value<0>() + arguments.value<1>() : 0;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadTwoIntsTypedArguments);

void BM_DirectVirtualCall(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    Calculator* target = calculator.get();
    int a = 20;
    int b = 22;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target);
        int result = target->add(a, b);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DirectVirtualCall);

// An overload of "add" that takes an int and a text, so it turns two ints down.
class IntTextMethod : public Method {
public:
    IntTextMethod() : Method("int", "int a, string b", "add") {}
    bool acceptsParameters(std::shared_ptr<ParametersCollection> parameters) override {
        return parameters && parameters->size() == 2 &&
               dynamic_cast<ActualParameter<int>*>(parameters->at(0).get()) != nullptr &&
               dynamic_cast<ActualParameter<std::string>*>(parameters->at(1).get()) != nullptr;
    }
    std::shared_ptr<ReturnValue> invoke(std::shared_ptr<ParametersCollection>) override {
        return {};
    }
};

// getMethod("add", two ints) + invoke when "add" has range(0) overloads and only the last one
// accepts two ints: the walk asks every earlier overload first, so the cost grows linearly with
// the overloads tried, while the name search itself stays logarithmic in the names.
void BM_ReflectedCallOverloads(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    CalculatorReflector reflector(calculator);
    PlexaUnified::Methods methods;
    for (int i = 1; i < state.range(0); ++i)
        methods.addMethod(std::make_shared<IntTextMethod>());
    methods.addMethod(std::make_shared<BinaryMethod>(calculator, "add", &Calculator::add));
    for (const char* other : {"subtract", "multiply", "maximum", "minimum"})
        methods.addMethod(reflector.Methods()->getMethod(other));
    auto parameters = std::make_shared<ParametersCollection>();
    parameters->push_back(std::make_shared<ActualParameter<int>>("int", "a", 20));
    parameters->push_back(std::make_shared<ActualParameter<int>>("int", "b", 22));
    const std::string name = "add";
    for (auto _ : state) {
        std::shared_ptr<Method> method = methods.getMethod(name, parameters);
        std::shared_ptr<ReturnValue> result = method->invoke(parameters);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReflectedCallOverloads)->ArgName("overloads")->Arg(1)->Arg(10)->Arg(100);

#if PLEXA_BENCH_WITH_RTTR
// The peer's by-name call with overload resolution on the arguments, as the reflected call does.
void BM_RttrInvokeByName(benchmark::State& state) {
    benchsupport::rttrInvokeByName<Calculator>(state);
}
BENCHMARK(BM_RttrInvokeByName);

// The peer's by-name method lookup followed by invoke.
void BM_RttrGetMethodThenInvoke(benchmark::State& state) {
    benchsupport::rttrGetMethodThenInvoke<Calculator>(state);
}
BENCHMARK(BM_RttrGetMethodThenInvoke);

// The peer's method looked up once, then invoked with its arguments.
void BM_RttrCachedMethodInvoke(benchmark::State& state) {
    benchsupport::rttrCachedInvoke<Calculator>(state);
}
BENCHMARK(BM_RttrCachedMethodInvoke);
#endif

void BM_ParseInt(benchmark::State& state) {
    for (auto _ : state) {
        auto parameter =
            ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings(
                "int", "p", "42", nullptr, nullptr);
        benchmark::DoNotOptimize(parameter);
    }
}
BENCHMARK(BM_ParseInt);

void BM_ParseListOfTenInts(benchmark::State& state) {
    const std::string value = "1;2;3;4;5;6;7;8;9;10";
    for (auto _ : state) {
        auto parameter =
            ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings(
                "list(int)", "p", value, nullptr, nullptr);
        benchmark::DoNotOptimize(parameter);
    }
}
BENCHMARK(BM_ParseListOfTenInts);

}  // namespace

#if PLEXA_BENCH_WITH_RTTR
RTTR_REGISTRATION {
    benchsupport::registerWithRttr<Calculator>("Calculator");
}
#endif

BENCHMARK_MAIN();
