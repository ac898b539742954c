// PlexaUnified::Processing::TaskQueue.
#include "common/processing/TaskQueue.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

#include "common/processing/internal/FutexLock.h"
#include "foundation/ScopedLock.h"
#include "foundation/SteadyClock.h"

namespace PlexaUnified {
namespace Processing {
namespace {

// The condition's time-out for a waitDequeueTask time-out: negative values wait without
// limit; larger values than 32 bits allow are cut to the longest finite wait.
unsigned conditionTimeout(long timeoutMs) {
    if (timeoutMs < 0)
        return plexa::Condition::kInfinite;
    if (static_cast<unsigned long>(timeoutMs) >= plexa::Condition::kInfinite)
        return plexa::Condition::kInfinite - 1;
    return static_cast<unsigned>(timeoutMs);
}

// Holds the queue lock for a scope.
class QueueLock {
public:
    explicit QueueLock(std::atomic<int>& word) noexcept : lock_(word) { lock_.lock(); }
    ~QueueLock() { lock_.unlock(); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

private:
    FutexLock lock_;
};

}  // namespace

TaskQueue::TaskQueue() = default;

TaskQueue::~TaskQueue() = default;

void TaskQueue::serve(Waiter& waiter, std::shared_ptr<plexa::Task> task) {
    plexa::ScopedLock lock(waiter.mutex);
    waiter.slot = std::move(task);
    waiter.served = true;
    waiter.condition.signal();
}

// Inlined into both enqueues: as a call of its own (through the library's PLT, the class being
// exported) it cost a measurable part of a round trip.
[[gnu::always_inline]] inline bool TaskQueue::push(std::shared_ptr<plexa::Task>& task, bool urgent,
                                                   Enqueued* seen) {
    if (!task)
        return false;
    FutexLock queueLock(lockWord_);
    std::unique_lock<FutexLock> lock(queueLock);
    if (closed_) {
        lock.unlock();
        return false;  // `task` is released on the way out, outside the lock
    }
    // Read under the lock: enqueues are serialised by it, so the stamps follow the order in
    // which tasks enter the list or are handed over, whichever threads queue them.
    const std::int64_t now = plexa::SteadyClock::now();
    task->queuedTime = now;
    if (!waiters_.empty()) {
        Waiter* waiter = waiters_.front();
        waiters_.pop_front();
        serve(*waiter, std::move(task));
    } else if (urgent) {
        tasks_.push_front(std::move(task));
    } else {
        tasks_.push_back(std::move(task));
    }
    if (seen != nullptr) {
        seen->stamp = now;
        seen->frontQueuedTime = tasks_.empty() ? 0 : tasks_.front()->queuedTime;
        seen->size = static_cast<int>(tasks_.size());
    }
    return true;
}

void TaskQueue::enqueueTask(std::shared_ptr<plexa::Task> task, bool urgent) {
    push(task, urgent, nullptr);
}

bool TaskQueue::enqueueTask(std::shared_ptr<plexa::Task> task, bool urgent, Enqueued& seen) {
    return push(task, urgent, &seen);
}

void TaskQueue::enqueueUrgentTask(std::shared_ptr<plexa::Task> task) {
    enqueueTask(std::move(task), true);
}

std::shared_ptr<plexa::Task> TaskQueue::dequeueTask() {
    QueueLock lock(lockWord_);
    if (tasks_.empty())
        return nullptr;
    std::shared_ptr<plexa::Task> task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
}

std::shared_ptr<plexa::Task> TaskQueue::dequeueTask(int& remaining) {
    QueueLock lock(lockWord_);
    if (tasks_.empty()) {
        remaining = 0;
        return nullptr;
    }
    std::shared_ptr<plexa::Task> task = std::move(tasks_.front());
    tasks_.pop_front();
    remaining = static_cast<int>(tasks_.size());
    return task;
}

std::shared_ptr<plexa::Task> TaskQueue::waitDequeueTask(long timeoutMs) {
    if (auto task = dequeueTask())
        return task;

    // Made outside the queue lock; the list is checked again before the record is listed.
    Waiter waiter;
    {
        QueueLock lock(lockWord_);
        if (!tasks_.empty()) {
            std::shared_ptr<plexa::Task> task = std::move(tasks_.front());
            tasks_.pop_front();
            return task;
        }
        // The record's own lock is taken before it is listed and held until the wait has
        // begun, so a producer's signal can never come before this call sleeps.
        waiter.mutex.lock();
        try {
            waiters_.push_back(&waiter);
        } catch (...) {
            waiter.mutex.unlock();
            throw;
        }
    }

    const unsigned timeout = conditionTimeout(timeoutMs);
    while (!waiter.served) {
        if (waiter.condition.wait(waiter.mutex, timeout) != 0)
            break;  // timed out (or unusable)
    }
    const bool served = waiter.served;
    waiter.mutex.unlock();
    if (served)
        return std::move(waiter.slot);

    // Timed out. The waiter is served if and only if it is no longer listed: a producer that
    // delisted it has finished filling its slot while holding the queue lock.
    QueueLock lock(lockWord_);
    auto it = std::find(waiters_.begin(), waiters_.end(), &waiter);
    if (it != waiters_.end()) {
        waiters_.erase(it);
        return nullptr;
    }
    return std::move(waiter.slot);
}

void TaskQueue::wakeUpAll() {
    QueueLock lock(lockWord_);
    for (Waiter* waiter : waiters_)
        serve(*waiter, nullptr);
    waiters_.clear();
}

void TaskQueue::clear() {
    // Declared before the lock: the tasks are released after it is let go, and their
    // destructors may use this queue.
    std::deque<std::shared_ptr<plexa::Task>> dropped;
    QueueLock lock(lockWord_);
    dropped.swap(tasks_);
}

void TaskQueue::close() {
    std::deque<std::shared_ptr<plexa::Task>> dropped;
    QueueLock lock(lockWord_);
    closed_ = true;
    dropped.swap(tasks_);
}

int TaskQueue::size() {
    QueueLock lock(lockWord_);
    return static_cast<int>(tasks_.size());
}

int TaskQueue::waiterCount() {
    QueueLock lock(lockWord_);
    return static_cast<int>(waiters_.size());
}

std::chrono::milliseconds TaskQueue::getFirstTaskQueuedTime() {
    std::int64_t queued = 0;
    {
        QueueLock lock(lockWord_);
        if (tasks_.empty())
            return std::chrono::milliseconds(0);
        queued = tasks_.front()->queuedTime;
    }
    // Read after the lock is let go, still within this call: the age is the front task's at
    // a moment of the call, never less than it was when the call began.
    return std::chrono::milliseconds((plexa::SteadyClock::now() - queued) / 1'000'000);
}

}  // namespace Processing
}  // namespace PlexaUnified
