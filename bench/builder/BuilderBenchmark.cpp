// Benchmarks of builder-made reflection beside the hand-written equivalent and RTTR: a method's
// getMethod+invoke, a cached method's invoke, and making an object's reflector.
//
// PLEXA_BENCH_ITERATIONS=<n> fixes the iteration count of every benchmark, so that callgrind's
// instruction count of one benchmark function divided by n is the cost of one iteration:
//
//   PLEXA_BENCH_ITERATIONS=200000 valgrind --tool=callgrind
//       --toggle-collect='*BM_BuilderCachedInvoke*' build/release/bin/builder_bench
//       --benchmark_filter='BM_BuilderCachedInvoke$'
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "BinaryMethods.h"
#include "RttrPeers.h"
#include "reflection/ActualParameter.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/ParametersCollection.h"
#include "reflection/ReflectionBuilder.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/TypedArguments.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UnifiedCallback.h"

#if PLEXA_BENCH_WITH_RTTR
#include <rttr/registration>
#include <rttr/type>
#endif

namespace {

using namespace PlexaUnified;

// The reflected object: a small calculator with a few methods, so lookups search a real table.
// A callback, so that it needs no factory.
class Calculator : public UnifiedCallback {
public:
    // getInterfaceName returns this same constant, so the name known from the type and the name an
    // instance reports cannot drift apart.
    static constexpr const char* kReflectedName = "BenchCalculator";
    std::string getInterfaceName() override { return kReflectedName; }
    // All five methods share one signature, which lets a single Binary pointer type hold each of
    // them. They are virtual, so a call through such a pointer still picks the override of the
    // object's dynamic type.
    virtual int add(int a, int b) { return a + b; }
    virtual int subtract(int a, int b) { return a - b; }
    virtual int multiply(int a, int b) { return a * b; }
    virtual int maximum(int a, int b) { return a < b ? b : a; }
    virtual int minimum(int a, int b) { return a < b ? a : b; }
};

using Binary = int (Calculator::*)(int, int);
using benchsupport::twoInts;

// The hand-written method as plug-ins wrote it: accepts checks count and dynamic types, invoke
// reads the values through dynamic casts again (it may be called without accepts).
using HandWrittenMethod = benchsupport::AtDynamicCastBinaryMethod<Calculator>;

// The hand-written method with the adapter for hand-written members (TypedArguments).
using HandWrittenAdapterMethod = benchsupport::AdapterBinaryMethod<Calculator>;

// M is the class that wraps one method. It must be constructible from (target, name, member
// pointer), and swapping it is the only difference between the two hand-written variants.
template <class M>
class HandWrittenReflectorOf : public Reflector {
public:
    // Each construction allocates five method objects and adds them to the table. The invoke
    // benchmarks do this before their loop, while BM_HandWrittenMakeReflector pays for it in every
    // iteration.
    explicit HandWrittenReflectorOf(const std::shared_ptr<Calculator>& target) {
        // Only the first entry spells out its type: the list's element type is deduced from it and
        // the bare braces after it are converted to that type. Without it the loop would not
        // compile.
        for (const auto& [name, fn] : {std::pair<const char*, Binary>{"add", &Calculator::add},
                                       {"subtract", &Calculator::subtract},
                                       {"multiply", &Calculator::multiply},
                                       {"maximum", &Calculator::maximum},
                                       {"minimum", &Calculator::minimum}})
            Methods()->addMethod(std::make_shared<M>(target, name, fn));
    }
    // Gives a null pointer, so a caller has to test the result before using it.
    std::shared_ptr<FormalParameter> toFormalParameter() override { return {}; }
};
using HandWrittenReflector = HandWrittenReflectorOf<HandWrittenMethod>;

// Registers the five methods once per process: the static's initializer runs on the first call,
// and later calls find it done. It has to run before the factory is asked for a Calculator's
// reflector.
void reflectCalculator() {
    static const bool done = [] {
        // Names, functions and order match the list in HandWrittenReflectorOf. Change both
        // together, or the lookups compared no longer search equal tables.
        reflect<Calculator>()
            .method("add", &Calculator::add, {"a", "b"})
            .method("subtract", &Calculator::subtract, {"a", "b"})
            .method("multiply", &Calculator::multiply, {"a", "b"})
            .method("maximum", &Calculator::maximum, {"a", "b"})
            .method("minimum", &Calculator::minimum, {"a", "b"});
        return true;
    }();
    (void)done;
}

// Registration comes first and happens while the caller's arguments are evaluated, so its cost
// stays outside the timed loops.
std::shared_ptr<Reflector> builderReflector(const std::shared_ptr<Calculator>& calculator) {
    reflectCalculator();
    return ReflectorFactory::GetReflectorForCallback(calculator);
}

// Times the lookup by name and arguments together with the call. The method table, the arguments
// and the name are prepared once, before the loop, so no iteration pays for them.
void lookupAndInvoke(benchmark::State& state, const std::shared_ptr<Reflector>& reflector) {
    std::shared_ptr<PlexaUnified::Methods> methods = reflector->Methods();
    auto parameters = twoInts();
    const std::string name = "add";
    for (auto _ : state) {
        std::shared_ptr<Method> method = methods->getMethod(name, parameters);
        std::shared_ptr<ReturnValue> result = method->invoke(parameters);
        // Keeps the compiler from discarding the unused result. The shared pointers are released
        // at the end of each pass, so that release is timed too.
        benchmark::DoNotOptimize(result);
    }
}

// Looks the method up once and times only the invoke, so the gap to lookupAndInvoke for the same
// reflector is roughly the price of getMethod.
void cachedInvoke(benchmark::State& state, const std::shared_ptr<Reflector>& reflector) {
    auto parameters = twoInts();
    std::shared_ptr<Method> method = reflector->Methods()->getMethod("add", parameters);
    for (auto _ : state) {
        std::shared_ptr<ReturnValue> result = method->invoke(parameters);
        benchmark::DoNotOptimize(result);
    }
}

void BM_HandWrittenGetMethodInvoke(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    // The temporary reflector lives until this full expression ends, which covers the whole run.
    lookupAndInvoke(state, std::make_shared<HandWrittenReflector>(calculator));
}

void BM_BuilderGetMethodInvoke(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    lookupAndInvoke(state, builderReflector(calculator));
}

void BM_HandWrittenAdapterGetMethodInvoke(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    lookupAndInvoke(state,
                    std::make_shared<HandWrittenReflectorOf<HandWrittenAdapterMethod>>(calculator));
}

void BM_HandWrittenAdapterCachedInvoke(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    cachedInvoke(state,
                 std::make_shared<HandWrittenReflectorOf<HandWrittenAdapterMethod>>(calculator));
}

void BM_HandWrittenCachedInvoke(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    cachedInvoke(state, std::make_shared<HandWrittenReflector>(calculator));
}

void BM_BuilderCachedInvoke(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    cachedInvoke(state, builderReflector(calculator));
}

// Making the reflector of one object (five methods), as every interpreter step on an object does.
void BM_HandWrittenMakeReflector(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    for (auto _ : state) {
        // One calculator serves all iterations; what is timed is building the reflector with its
        // five methods and destroying it again.
        auto reflector = std::make_shared<HandWrittenReflector>(calculator);
        benchmark::DoNotOptimize(reflector);
    }
}

void BM_BuilderMakeReflector(benchmark::State& state) {
    auto calculator = std::make_shared<Calculator>();
    // Called ahead of the loop so that the first iteration does not carry the one-time
    // registration, and the loop calls the factory directly to leave out even the check for it.
    reflectCalculator();
    for (auto _ : state) {
        auto reflector = ReflectorFactory::GetReflectorForCallback(calculator);
        benchmark::DoNotOptimize(reflector);
    }
}

#if PLEXA_BENCH_WITH_RTTR
void BM_RttrGetMethodInvoke(benchmark::State& state) {
    benchsupport::rttrGetMethodThenInvoke<Calculator>(state);
}

void BM_RttrCachedInvoke(benchmark::State& state) {
    benchsupport::rttrCachedInvoke<Calculator>(state);
}
#endif

// Every benchmark, with the iteration count fixed when PLEXA_BENCH_ITERATIONS is set.
void registerAll() {
    const char* fixed = std::getenv("PLEXA_BENCH_ITERATIONS");
    // An unset variable gives 0, and so does text that atol cannot read, such as "abc". Zero or a
    // negative number leaves the iteration count to the library, while "200000" fixes it at
    // 200000.
    const long iterations = fixed ? std::atol(fixed) : 0;
    auto add = [iterations](const char* name, void (*fn)(benchmark::State&)) {
        auto* benchmark = benchmark::RegisterBenchmark(name, fn);
        if (iterations > 0)
            benchmark->Iterations(iterations);
    };
    add("BM_HandWrittenGetMethodInvoke", BM_HandWrittenGetMethodInvoke);
    add("BM_BuilderGetMethodInvoke", BM_BuilderGetMethodInvoke);
    add("BM_HandWrittenCachedInvoke", BM_HandWrittenCachedInvoke);
    add("BM_HandWrittenAdapterGetMethodInvoke", BM_HandWrittenAdapterGetMethodInvoke);
    add("BM_HandWrittenAdapterCachedInvoke", BM_HandWrittenAdapterCachedInvoke);
    add("BM_BuilderCachedInvoke", BM_BuilderCachedInvoke);
    add("BM_HandWrittenMakeReflector", BM_HandWrittenMakeReflector);
    add("BM_BuilderMakeReflector", BM_BuilderMakeReflector);
#if PLEXA_BENCH_WITH_RTTR
    add("BM_RttrGetMethodInvoke", BM_RttrGetMethodInvoke);
    add("BM_RttrCachedInvoke", BM_RttrCachedInvoke);
#endif
}

}  // namespace

#if PLEXA_BENCH_WITH_RTTR
// The block runs during static initialization, so the type is registered before main starts the
// RTTR benchmarks.
RTTR_REGISTRATION {
    benchsupport::registerWithRttr<Calculator>("Calculator");
}
#endif

int main(int argc, char** argv) {
    // Nothing here registers itself statically, so this must precede RunSpecifiedBenchmarks or
    // there would be nothing to run.
    registerAll();
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv; anything left over ends the
    // program with 1 before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
