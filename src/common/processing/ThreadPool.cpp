// plexa::ThreadPool: construction, queueing and destruction; the thread body is PoolWorker.
#include "common/processing/ThreadPool.h"

#include <cstdint>
#include <utility>

#include "common/processing/internal/PoolWorker.h"
#include "foundation/BlockingTask.h"
#include "foundation/ScopedLock.h"

namespace plexa {

namespace {

constexpr std::int64_t kNoLimitMs = 0xFFFFFFFF;

unsigned toTimeoutMs(std::chrono::milliseconds idleTimeout) {
    const std::int64_t ms = idleTimeout.count();
    if (ms <= 0)
        return 0;
    if (ms >= kNoLimitMs)
        return static_cast<unsigned>(kNoLimitMs);
    return static_cast<unsigned>(ms);
}

}  // namespace

ThreadPool::ThreadPool(unsigned minThreads, unsigned maxThreads, const std::string& name,
                       unsigned idleSeconds)
    : ThreadPool(minThreads, maxThreads, name,
                 std::chrono::milliseconds(static_cast<std::int64_t>(idleSeconds) * 1000)) {}

ThreadPool::ThreadPool(unsigned minThreads, unsigned maxThreads, const std::string& name,
                       std::chrono::milliseconds idleTimeout)
    : normal_(std::make_shared<TaskList>()),
      urgent_(std::make_shared<TaskList>()),
      queueLock_(std::make_shared<Mutex>()),
      minThreads_(minThreads),
      maxThreads_(maxThreads) {
    worker_ = std::make_shared<PoolWorker>(this, name, normal_, urgent_, queueLock_,
                                           toTimeoutMs(idleTimeout), maxThreads_);
    startThreads();
}

void ThreadPool::startThreads() {
    for (unsigned i = 0; i < minThreads_; ++i) {
        bool failed = false;
        std::string error;
        {
            ScopedLock lock(worker_->workerLock_);
            if (worker_->threadCount_ < maxThreads_) {
                if (PoolWorker::startThread(worker_, error))
                    ++worker_->threadCount_;
                else
                    failed = true;
            }
        }
        if (failed)
            worker_->logStartFailure(error);
    }
}

ThreadPool::~ThreadPool() {
    // Declared first so that the dropped tasks are destroyed last, with no lock held; a
    // caller blocked on one of them is released with TaskDroppedError.
    TaskList droppedNormal;
    TaskList droppedUrgent;
    if (worker_->pool_.load(std::memory_order_relaxed) == nullptr)
        return;
    {
        ScopedLock lock(*queueLock_);
        droppedNormal.swap(*normal_);
        droppedUrgent.swap(*urgent_);
    }
    unsigned remaining = 0;
    {
        ScopedLock lock(worker_->workerLock_);
        worker_->pool_.store(nullptr, std::memory_order_release);
        remaining = worker_->threadCount_;
    }
    if (remaining > 0) {
        // Under the queue lock, so that a thread that saw the pool alive is already waiting
        // and receives the wake-up; one that checks later sees the cleared pool pointer.
        ScopedLock lock(*queueLock_);
        worker_->wakeUp_.broadcast();
    }
    // The worker itself goes with the last handle: this pool's or that of the last thread.
}

void ThreadPool::enqueue(std::shared_ptr<Task> task, bool block, bool urgent) {
    if (!task)
        return;  // nothing to run: not queued, no thread woken or started, nothing to wait for
    if (!block) {
        PoolWorker::queue(worker_, std::move(task), urgent);
        return;
    }
    // Keep only the completion and a handle of the worker: if the pool is destroyed while
    // this call waits, the dropped wrapper completes the wait with TaskDroppedError and
    // nothing of the pool itself is touched after queueing.
    auto wrapper = std::make_shared<BlockingTask>(std::move(task));
    std::shared_ptr<BlockingTask::Completion> completion = wrapper->completion();
    std::shared_ptr<PoolWorker> worker = worker_;
    PoolWorker::queue(worker, std::move(wrapper), urgent);
    completion->wait();
}

unsigned ThreadPool::queueSize() {
    ScopedLock lock(*queueLock_);
    return static_cast<unsigned>(normal_->size() + urgent_->size());
}

PoolSnapshot ThreadPool::snapshot() {
    PoolSnapshot result;
    result.queueLength = queueSize();
    result.threads = worker_->threadCount_.load();
    result.busy = worker_->busyCount_.load();
    result.tasksRun = worker_->tasksRun_.load(std::memory_order_relaxed);
    return result;
}

}  // namespace plexa
