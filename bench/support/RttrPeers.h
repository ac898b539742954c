// RTTR's calls of `C::add(20, 22)`, the peers the reflection, builder and interpreter benchmarks
// compare with, and the registration they need. Each benchmark binary has its own `C`; it
// registers it from its RTTR_REGISTRATION block with registerWithRttr<C>(name).
#pragma once

#if PLEXA_BENCH_WITH_RTTR
#include <benchmark/benchmark.h>

#include <rttr/registration>
#include <rttr/type>

namespace benchsupport {

/// By name, with overload resolution on the arguments (what a reflected call by name does).
template <class C>
void rttrInvokeByName(benchmark::State& state) {
    C calculator;
    const rttr::type type = rttr::type::get<C>();
    int a = 20;
    int b = 22;
    for (auto _ : state) {
        rttr::variant result = type.invoke("add", calculator, {a, b});
        benchmark::DoNotOptimize(result);
    }
}

/// The method looked up by name, then invoked.
template <class C>
void rttrGetMethodThenInvoke(benchmark::State& state) {
    C calculator;
    const rttr::type type = rttr::type::get<C>();
    int a = 20;
    int b = 22;
    for (auto _ : state) {
        rttr::variant result = type.get_method("add").invoke(calculator, a, b);
        benchmark::DoNotOptimize(result);
    }
}

/// The method looked up once, then invoked with its arguments.
template <class C>
void rttrCachedInvoke(benchmark::State& state) {
    C calculator;
    const rttr::method method = rttr::type::get<C>().get_method("add");
    int a = 20;
    int b = 22;
    for (auto _ : state) {
        rttr::variant result = method.invoke(calculator, a, b);
        benchmark::DoNotOptimize(result);
    }
}

/// Registers C's five methods of two ints under `name`.
template <class C>
void registerWithRttr(const char* name) {
    rttr::registration::class_<C>(name)
        .method("add", &C::add)
        .method("subtract", &C::subtract)
        .method("multiply", &C::multiply)
        .method("maximum", &C::maximum)
        .method("minimum", &C::minimum);
}

}  // namespace benchsupport
#endif
