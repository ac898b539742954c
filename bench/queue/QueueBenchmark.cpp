// Benchmark of the task queue against a plain locked deque and moodycamel's blocking queue.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/processing/TaskQueue.h"
#include "foundation/SteadyClock.h"
#include "foundation/Task.h"

#if PLEXA_HAVE_MOODYCAMEL
#include <blockingconcurrentqueue.h>
#endif

namespace {

using TaskPtr = std::shared_ptr<plexa::Task>;

// Times how a shared task pointer passes through different queues. Each queue type offers the same
// enqueue, tryDequeue and waitDequeue calls, matched at compile time by two templates, so the
// loops are identical and no virtual dispatch is added. One template alternates put and take on a
// single thread; the other lets several producers feed one blocking consumer. A single task object
// is reused throughout, which keeps task allocation out of the loops.
class NopTask : public plexa::Task {
public:
    void execute() override {}
};

// The baseline: std::mutex + std::deque + std::condition_variable.
class PlainQueue {
public:
    void enqueue(TaskPtr task) { push(std::move(task), false); }
    TaskPtr tryDequeue() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty())
            return nullptr;
        TaskPtr task = std::move(tasks_.front());
        tasks_.pop_front();
        return task;
    }
    TaskPtr waitDequeue() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !tasks_.empty(); });
        TaskPtr task = std::move(tasks_.front());
        tasks_.pop_front();
        return task;
    }

protected:
    void push(TaskPtr task, bool stampUnderLock) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stampUnderLock)
                task->queuedTime = plexa::SteadyClock::now();
            tasks_.push_back(std::move(task));
        }
        ready_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TaskPtr> tasks_;
};

// The baseline plus the one thing it leaves out: stamping each task with the steady clock on
// enqueue, here before the lock is taken.
class StampedPlainQueue : public PlainQueue {
public:
    // Hides the base enqueue rather than overriding it, which works because the templates call
    // through the concrete queue type.
    void enqueue(TaskPtr task) {
        // The stamp must precede the move, which leaves task null. It also happens before the
        // mutex is taken, so the clock read does not lengthen the locked section.
        task->queuedTime = plexa::SteadyClock::now();
        PlainQueue::enqueue(std::move(task));
    }
};

// The same with the clock read under the lock, where TaskQueue reads it (so that the stamps
// follow the list order). Shows what the queue costs beyond that clock read.
class LockStampedPlainQueue : public PlainQueue {
public:
    void enqueue(TaskPtr task) { push(std::move(task), true); }
};

struct TaskQueueAdapter {
    PlexaUnified::Processing::TaskQueue queue;
    void enqueue(TaskPtr task) { queue.enqueueTask(std::move(task), false); }
    TaskPtr tryDequeue() { return queue.dequeueTask(); }
    TaskPtr waitDequeue() { return queue.waitDequeueTask(-1); }
};

#if PLEXA_HAVE_MOODYCAMEL
struct MoodycamelAdapter {
    moodycamel::BlockingConcurrentQueue<TaskPtr> queue;
    void enqueue(TaskPtr task) { queue.enqueue(std::move(task)); }
    TaskPtr tryDequeue() {
        TaskPtr task;
        // The success flag is not needed: a failed take leaves task null, the same empty answer
        // PlainQueue gives.
        queue.try_dequeue(task);
        return task;
    }
    TaskPtr waitDequeue() {
        TaskPtr task;
        queue.wait_dequeue(task);
        return task;
    }
};
#endif

// One thread: enqueue one task, take it back.
template <typename Queue>
void SingleThreadEnqueueDequeue(benchmark::State& state) {
    Queue queue;
    const TaskPtr task = std::make_shared<NopTask>();
    for (auto _ : state) {
        // task is const, so each call copies the pointer and pays for a reference count increment,
        // whichever queue is measured.
        queue.enqueue(task);
        benchmark::DoNotOptimize(queue.tryDequeue());
    }
    state.SetItemsProcessed(state.iterations());
}

// Four producers, one consumer taking every task with a blocking take.
template <typename Queue>
void FourProducersOneConsumer(benchmark::State& state) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 25'000;
    const TaskPtr task = std::make_shared<NopTask>();
    for (auto _ : state) {
        // Built anew in each iteration, so the time includes queue construction, thread start-up
        // and joins. The producers hold it by reference, so it must outlive them.
        Queue queue;
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&] {
                for (int i = 0; i < kPerProducer; ++i)
                    queue.enqueue(task);
            });
        }
        // Takes exactly as many tasks as are put in, 4 * 25,000 = 100,000; one take more would
        // wait for a task that never comes.
        for (int i = 0; i < kProducers * kPerProducer; ++i)
            benchmark::DoNotOptimize(queue.waitDequeue());
        for (auto& t : producers)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * kProducers * kPerProducer);
}

// One read of the steady clock that stamps every queued task: the floor under enqueue.
void BM_SteadyClockNow(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(plexa::SteadyClock::now());
}
BENCHMARK(BM_SteadyClockNow);

BENCHMARK_TEMPLATE(SingleThreadEnqueueDequeue, TaskQueueAdapter);
BENCHMARK_TEMPLATE(SingleThreadEnqueueDequeue, PlainQueue);
BENCHMARK_TEMPLATE(SingleThreadEnqueueDequeue, StampedPlainQueue);
BENCHMARK_TEMPLATE(SingleThreadEnqueueDequeue, LockStampedPlainQueue);
#if PLEXA_HAVE_MOODYCAMEL
BENCHMARK_TEMPLATE(SingleThreadEnqueueDequeue, MoodycamelAdapter);
#endif

BENCHMARK_TEMPLATE(FourProducersOneConsumer, TaskQueueAdapter)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(FourProducersOneConsumer, PlainQueue)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(FourProducersOneConsumer, StampedPlainQueue)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(FourProducersOneConsumer, LockStampedPlainQueue)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#if PLEXA_HAVE_MOODYCAMEL
BENCHMARK_TEMPLATE(FourProducersOneConsumer, MoodycamelAdapter)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
