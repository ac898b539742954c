// Services dispatcher benchmark: queueing and pumping on one thread, several producers with one
// pumping thread, and the blocking round trip, each beside boost::asio::io_context.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "foundation/FunctionTask.h"
#include "foundation/SteadyClock.h"
#include "framework/ServicesDispatcher.h"
#include "plexalogger.h"

#ifdef PLEXA_BENCH_HAVE_ASIO
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#endif

#ifdef PLEXA_BENCH_HAVE_MOODYCAMEL
#include <blockingconcurrentqueue.h>
#endif

namespace {

// The one-thread benchmarks queue range(0) tasks (a batch), then run them all.
void batchSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("batch")->Arg(64)->Arg(4096);
}
// The producer benchmarks share out this many tasks among range(0) producers (1, 2, 4, 6, 8).
constexpr long long kProducerTasks = 100'000;

void producerCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("producers")->Arg(1)->Arg(2)->Arg(4)->Arg(6)->Arg(8);
}

// A dispatcher that has run a task, as a client's dispatcher has: before the first task runs,
// every enqueue past the guard size logs that no task has been run yet.
void warmUp(PlexaUnified::ServicesDispatcher& dispatcher) {
    // The enqueued function does nothing; it is there to be run by the pump on the next line,
    // which happens on the calling thread.
    dispatcher.enqueue([] {}, "warm-up");
    dispatcher.pumpAll();
}

// Debug logging stays off: the enqueue path must not build texts.
struct QuietLogs {
    QuietLogs() {
        plexalogger::setLevel("services-dispatcher", PLEXA_LOG_LEVEL_WARNING);
        plexalogger::setConsoleOutput(false);
    }
};
// A namespace-scope object whose constructor runs during static initialization, so the log
// settings are in force before main starts the first benchmark.
const QuietLogs quietLogs;

// ---- One thread: enqueue a batch, then pump it -------------------------------------------

void BM_Dispatcher_EnqueuePumpAll(benchmark::State& state) {
    PlexaUnified::ServicesDispatcher dispatcher;
    warmUp(dispatcher);
    const int batch = static_cast<int>(state.range(0));
    long long counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            dispatcher.enqueue([&counter] { ++counter; }, "bench");
        dispatcher.pumpAll();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_Dispatcher_EnqueuePumpAll)->Apply(batchSizes);

// The same with the steady clock replaced by a counter (the test seam): what the dispatcher
// costs beyond its two clock reads per task. An experiment that isolates the clock, not a
// configuration anyone runs.
std::int64_t g_fakeNow = 1;
std::int64_t fakeClock() {
    return ++g_fakeNow;
}

void BM_Dispatcher_EnqueuePumpAllWithoutClock(benchmark::State& state) {
    plexa::SteadyClock::setSourceForTesting(&fakeClock);
    BM_Dispatcher_EnqueuePumpAll(state);
    plexa::SteadyClock::setSourceForTesting(nullptr);
}
BENCHMARK(BM_Dispatcher_EnqueuePumpAllWithoutClock)->Apply(batchSizes);

// One read of the steady clock, as the dispatcher takes two per task.
void BM_Dispatcher_SteadyClockNow(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(plexa::SteadyClock::now());
}
BENCHMARK(BM_Dispatcher_SteadyClockNow);

// ---- Several producers, one pumping thread -----------------------------------------------

void BM_Dispatcher_Producers(benchmark::State& state) {
    PlexaUnified::ServicesDispatcher dispatcher;
    warmUp(dispatcher);
    const int producerCount = static_cast<int>(state.range(0));
    const long long perProducer = kProducerTasks / producerCount;
    const long long kTotal = perProducer * producerCount;
    for (auto _ : state) {
        std::atomic<long long> ran{0};
        std::thread pumper([&] {
            dispatcher.resetDispatcherThread();
            while (ran.load(std::memory_order_relaxed) < kTotal) {
                dispatcher.waitForDispatcherTask(10);
                dispatcher.pumpAll();
            }
        });
        std::vector<std::thread> producers;
        for (int p = 0; p < producerCount; ++p) {
            producers.emplace_back([&] {
                for (long long i = 0; i < perProducer; ++i) {
                    dispatcher.enqueue([&ran] { ran.fetch_add(1, std::memory_order_relaxed); },
                                       "bench");
                }
            });
        }
        for (auto& t : producers)
            t.join();
        pumper.join();
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_Dispatcher_Producers)
    ->Apply(producerCounts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same with the steady clock replaced by a counter of each thread's own (the test seam):
// what the producer rows cost beyond the stamp read under the queue lock and the pump's
// completion read. The counters share no memory, as the clock reads do not; their values are
// far below the guard times, so the watchdog stays quiet. An experiment that isolates the
// clock, not a configuration anyone runs.
std::int64_t threadFakeClock() {
    thread_local std::int64_t now = 1;
    return ++now;
}

void BM_Dispatcher_ProducersWithoutClock(benchmark::State& state) {
    plexa::SteadyClock::setSourceForTesting(&threadFakeClock);
    BM_Dispatcher_Producers(state);
    plexa::SteadyClock::setSourceForTesting(nullptr);
}
BENCHMARK(BM_Dispatcher_ProducersWithoutClock)
    ->Apply(producerCounts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---- Blocking round trip from a second thread --------------------------------------------

void BM_Dispatcher_EnqueueBlockRoundTrip(benchmark::State& state) {
    PlexaUnified::ServicesDispatcher dispatcher;
    // Written by the benchmark thread and read by the pumper, hence atomic.
    std::atomic<bool> stop{false};
    std::promise<void> adopted;
    std::thread pumper([&] {
        dispatcher.resetDispatcherThread();
        // Tells the benchmark thread that resetDispatcherThread has returned. Without this
        // handshake the first enqueueBlock could reach the dispatcher before the pumper had made
        // that call.
        adopted.set_value();
        while (!stop.load()) {
            // Called without a limit, so something must be queued to wake the pumper for shutdown.
            dispatcher.waitForDispatcherTask();
            dispatcher.pumpAll();
        }
    });
    adopted.get_future().wait();
    long long counter = 0;
    for (auto _ : state)
        dispatcher.enqueueBlock([&counter] { ++counter; }, "bench");
    // The flag is set before the empty task is queued. The other way round, the pumper could run
    // that task, still see false, and go back to waiting with nothing left to wake it.
    stop = true;
    dispatcher.enqueue([] {}, "stop");
    pumper.join();
    // Read after the join, so the increments made on the pumping thread are visible here.
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dispatcher_EnqueueBlockRoundTrip)->UseRealTime();

#ifdef PLEXA_BENCH_HAVE_ASIO

void BM_Asio_PostRun(benchmark::State& state) {
    boost::asio::io_context io(1);
    const int batch = static_cast<int>(state.range(0));
    long long counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            boost::asio::post(io, [&counter] { ++counter; });
        io.run();
        io.restart();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_Asio_PostRun)->Apply(batchSizes);

void BM_Asio_Producers(benchmark::State& state) {
    const int producerCount = static_cast<int>(state.range(0));
    const long long perProducer = kProducerTasks / producerCount;
    const long long kTotal = perProducer * producerCount;
    for (auto _ : state) {
        boost::asio::io_context io;
        auto guard = boost::asio::make_work_guard(io);
        std::atomic<long long> ran{0};
        std::thread runner([&] { io.run(); });
        std::vector<std::thread> producers;
        for (int p = 0; p < producerCount; ++p) {
            producers.emplace_back([&] {
                for (long long i = 0; i < perProducer; ++i) {
                    boost::asio::post(io, [&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
                }
            });
        }
        for (auto& t : producers)
            t.join();
        guard.reset();  // run() returns once every posted handler has run
        runner.join();
        if (ran.load() != kTotal)
            state.SkipWithError("asio lost handlers");
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_Asio_Producers)->Apply(producerCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Asio_PostPromiseRoundTrip(benchmark::State& state) {
    boost::asio::io_context io(1);
    // Keeps the runner inside run between round trips, when the queue is empty.
    auto guard = boost::asio::make_work_guard(io);
    std::thread runner([&] { io.run(); });
    long long counter = 0;
    for (auto _ : state) {
        // A promise can be fulfilled once, so each round trip makes its own; its shared state is
        // part of the measured cost.
        std::promise<void> done;
        std::future<void> future = done.get_future();
        boost::asio::post(io, [&counter, &done] {
            ++counter;
            done.set_value();
        });
        future.wait();
    }
    // With the guard gone and no handler pending, run returns and the join can complete.
    guard.reset();
    runner.join();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Asio_PostPromiseRoundTrip)->UseRealTime();

#endif

#ifdef PLEXA_BENCH_HAVE_MOODYCAMEL

// moodycamel's lock-free queue of std::function, run by one thread: no names, no stamps, no
// ordering beyond each producer's own, no watchdog; the floor of what a queue of functions costs.
using MoodyQueue = moodycamel::BlockingConcurrentQueue<std::function<void()>>;

void BM_Moodycamel_EnqueueRun(benchmark::State& state) {
    MoodyQueue queue;
    const int batch = static_cast<int>(state.range(0));
    long long counter = 0;
    std::function<void()> item;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            queue.enqueue([&counter] { ++counter; });
        while (queue.try_dequeue(item))
            item();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_Moodycamel_EnqueueRun)->Apply(batchSizes);

void BM_Moodycamel_Producers(benchmark::State& state) {
    const int producerCount = static_cast<int>(state.range(0));
    const long long perProducer = kProducerTasks / producerCount;
    const long long kTotal = perProducer * producerCount;
    for (auto _ : state) {
        MoodyQueue queue;
        std::atomic<long long> ran{0};
        std::thread runner([&] {
            std::function<void()> item;
            while (ran.load(std::memory_order_relaxed) < kTotal) {
                if (queue.wait_dequeue_timed(item, 10'000))
                    item();
            }
        });
        std::vector<std::thread> producers;
        for (int p = 0; p < producerCount; ++p) {
            producers.emplace_back([&] {
                for (long long i = 0; i < perProducer; ++i)
                    queue.enqueue([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
            });
        }
        for (auto& t : producers)
            t.join();
        runner.join();
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_Moodycamel_Producers)
    ->Apply(producerCounts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The step the dispatcher cannot leave out, alone: moodycamel's queue carrying what the
// dispatcher's queue carries, one heap task object per function (std::shared_ptr<plexa::Task>,
// a TovikCoreUtils::FunctionTask with its name), made on the producer and released on the
// pumping thread. No stamps, no watchdog, no ordering beyond each producer's own.
void BM_MoodycamelTaskObjects_Producers(benchmark::State& state) {
    const int producerCount = static_cast<int>(state.range(0));
    const long long perProducer = kProducerTasks / producerCount;
    const long long kTotal = perProducer * producerCount;
    for (auto _ : state) {
        moodycamel::BlockingConcurrentQueue<std::shared_ptr<plexa::Task>> queue;
        std::atomic<long long> ran{0};
        std::thread runner([&] {
            std::shared_ptr<plexa::Task> task;
            while (ran.load(std::memory_order_relaxed) < kTotal) {
                if (queue.wait_dequeue_timed(task, 10'000)) {
                    task->execute();
                    task.reset();
                }
            }
        });
        std::vector<std::thread> producers;
        for (int p = 0; p < producerCount; ++p) {
            producers.emplace_back([&] {
                for (long long i = 0; i < perProducer; ++i) {
                    queue.enqueue(std::make_shared<TovikCoreUtils::FunctionTask>(
                        [&ran] { ran.fetch_add(1, std::memory_order_relaxed); }, "bench"));
                }
            });
        }
        for (auto& t : producers)
            t.join();
        runner.join();
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_MoodycamelTaskObjects_Producers)
    ->Apply(producerCounts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

#endif

}  // namespace

// The macro defines main; the benchmarks above were registered by static objects before it runs.
BENCHMARK_MAIN();
