// Throughput and wake-up latency of the background task dispatcher beside Boost.Asio's
// thread_pool and a TBB task_arena with the same number of threads.
//
// Throughput: one producer queues 1 000 000 empty tasks, then waits until the last has run.
// Latency: one task queued on an idle pool (its threads asleep); the time from the call to
// the start of the task.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>

#include "common/processing/TaskDispatcher.h"

#if PLEXA_BENCH_HAVE_ASIO
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#endif

#if PLEXA_BENCH_HAVE_TBB
#include <tbb/task_arena.h>
#endif

namespace {

constexpr std::int64_t kTasks = 1'000'000;

// Counts down the tasks of one batch; the last one releases the producer.
struct Batch {
    explicit Batch(std::int64_t n) : remaining(n) {}
    void done() {
        if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1)
            finished.set_value();
    }
    void wait() { finished.get_future().wait(); }
    std::atomic<std::int64_t> remaining;
    std::promise<void> finished;
};

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Latency probe: the task stores its start time; the producer waits for it.
struct Probe {
    std::atomic<std::int64_t> startedAt{0};
    void started() {
        startedAt.store(nowNs(), std::memory_order_release);
        startedAt.notify_one();
    }
    std::int64_t wait() {
        std::int64_t v;
        while ((v = startedAt.load(std::memory_order_acquire)) == 0)
            startedAt.wait(0);
        return v;
    }
};

// Lets the pool's threads fall asleep again between two latency samples.
void letThreadsSleep() {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

template <typename Post>
void runThroughput(benchmark::State& state, Post post) {
    for (auto _ : state) {
        Batch batch(kTasks);
        for (std::int64_t i = 0; i < kTasks; ++i)
            post([&batch] { batch.done(); });
        batch.wait();
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}

template <typename Post>
void runLatency(benchmark::State& state, Post post) {
    for (auto _ : state) {
        letThreadsSleep();
        Probe probe;
        const std::int64_t queuedAt = nowNs();
        post([&probe] { probe.started(); });
        const std::int64_t startedAt = probe.wait();
        state.SetIterationTime(static_cast<double>(startedAt - queuedAt) * 1e-9);
    }
}

void BM_TaskDispatcher_Throughput(benchmark::State& state) {
    PlexaUnified::Processing::TaskDispatcher dispatcher("BenchDisp",
                                                        static_cast<unsigned>(state.range(0)), 100);
    runThroughput(state, [&](auto&& f) { dispatcher.enqueue(f, "Empty"); });
}

void BM_TaskDispatcher_Latency(benchmark::State& state) {
    PlexaUnified::Processing::TaskDispatcher dispatcher("BenchDisp",
                                                        static_cast<unsigned>(state.range(0)), 100);
    runLatency(state, [&](auto&& f) { dispatcher.enqueue(f, "Probe"); });
}

BENCHMARK(BM_TaskDispatcher_Throughput)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TaskDispatcher_Latency)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(2000);

#if PLEXA_BENCH_HAVE_ASIO
void BM_AsioThreadPool_Throughput(benchmark::State& state) {
    boost::asio::thread_pool pool(static_cast<std::size_t>(state.range(0)));
    runThroughput(state, [&](auto&& f) { boost::asio::post(pool, f); });
    pool.join();
}

void BM_AsioThreadPool_Latency(benchmark::State& state) {
    boost::asio::thread_pool pool(static_cast<std::size_t>(state.range(0)));
    runLatency(state, [&](auto&& f) { boost::asio::post(pool, f); });
    pool.join();
}

BENCHMARK(BM_AsioThreadPool_Throughput)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AsioThreadPool_Latency)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(2000);
#endif

#if PLEXA_BENCH_HAVE_TBB
// An arena of n slots, none reserved for the producer: n worker threads run the tasks, as in
// the other two pools.
void BM_TbbTaskArena_Throughput(benchmark::State& state) {
    tbb::task_arena arena(static_cast<int>(state.range(0)), 0);
    runThroughput(state, [&](auto&& f) { arena.enqueue(f); });
}

void BM_TbbTaskArena_Latency(benchmark::State& state) {
    tbb::task_arena arena(static_cast<int>(state.range(0)), 0);
    runLatency(state, [&](auto&& f) { arena.enqueue(f); });
}

BENCHMARK(BM_TbbTaskArena_Throughput)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TbbTaskArena_Latency)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(2000);
#endif

}  // namespace

BENCHMARK_MAIN();
