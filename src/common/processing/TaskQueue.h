/// @file
/// PlexaUnified::Processing::TaskQueue: the thread-safe task queue with urgent insertion and
/// hand-off to waiting consumers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>

#include "foundation/Condition.h"
#include "foundation/Export.h"
#include "foundation/Mutex.h"
#include "foundation/Task.h"

namespace PlexaUnified {
namespace Processing {

/// A queue of tasks. Producers put a task at the back, or at the front when it is urgent;
/// consumers take the front task at once (dequeueTask) or wait for one (waitDequeueTask).
/// A task enqueued while consumers wait goes straight to the one that has waited longest,
/// without entering the list. Every enqueue stamps the task's queuedTime with
/// plexa::SteadyClock::now(), read while the enqueue holds the queue lock, so the stamps follow
/// the order in which the enqueues took effect, also across threads: a normal task never has an
/// earlier stamp than one ahead of it that was queued normally, an urgent task never an earlier
/// stamp than the tasks it went before, and a waiter served after another never gets the earlier
/// stamp.
///
/// ```
///  TaskQueue queue;
///  queue.enqueueTask(std::make_shared<TovikCoreUtils::FunctionTask>(work, "work"), false);
///  if (auto task = queue.waitDequeueTask(100)) task->execute();
/// ```
///
/// Ordering: normal tasks are taken in the order queued; an urgent task goes before every
/// queued task (so of several urgent tasks, the last queued is taken first). Each task goes to
/// exactly one consumer; waiters are served in the order they began to wait. A waiter whose
/// time-out expires while a producer hands it a task returns that task.
///
/// Thread-safe: any thread may call any operation. No operation calls into a task, except that
/// a task's destructor may run inside clear(), close(), an enqueue refused by a closed queue, or
/// the destructor; never with the queue lock held, so such a destructor may use the queue.
///
/// Cost: one steady-clock read per enqueue, taken under the queue lock; the queue lock is a
/// plain (non-recursive) lock in one word, taken and let go inline (a compare-and-swap and an
/// exchange; the kernel only when contended, as a plain mutex), held for that read and the list
/// operation; nothing is allocated per task beyond the list slot.
class PLEXA_EXPORT TaskQueue {
public:
    TaskQueue();
    /// Releases the queued tasks. Wakes nobody: no call may be blocked in waitDequeueTask
    /// (call wakeUpAll and let those calls return first).
    ///@{
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;
    ///@}

    /// Stamps task->queuedTime, then hands the task to the longest-waiting consumer if there is
    /// one (the urgent flag plays no part then); otherwise puts it at the front when `urgent`,
    /// else at the back. An empty pointer is ignored.
    void enqueueTask(std::shared_ptr<plexa::Task> task, bool urgent = false);
    /// What an enqueue saw, for a caller that watches the queue (the services dispatcher's
    /// watchdog) without a clock read or a lock of its own.
    struct Enqueued {
        std::int64_t stamp = 0;            ///< the queuedTime given to the task
        std::int64_t frontQueuedTime = 0;  ///< queuedTime of the front task just after (0: none)
        int size = 0;                      ///< tasks listed just after (0 when handed to a waiter)
    };
    /// As enqueueTask, also filling `seen`. False when nothing was queued: an empty pointer, or
    /// a closed queue (which releases the task before returning); `seen` is then unchanged.
    bool enqueueTask(std::shared_ptr<plexa::Task> task, bool urgent, Enqueued& seen);
    /// Exactly enqueueTask(task, true).
    void enqueueUrgentTask(std::shared_ptr<plexa::Task> task);

    /// Removes and returns the front task; an empty pointer when the queue is empty. Never blocks.
    std::shared_ptr<plexa::Task> dequeueTask();
    /// As dequeueTask, also setting `remaining` to the number of tasks left queued after the
    /// take (under the same lock, so exact at that moment).
    std::shared_ptr<plexa::Task> dequeueTask(int& remaining);
    /// Returns the front task at once if there is one; otherwise waits up to `timeoutMs`
    /// milliseconds for a task handed over by a producer. 0 gives up at once; -1, and every
    /// other negative value, waits without limit. Returns an empty pointer on time-out or when
    /// woken by wakeUpAll.
    std::shared_ptr<plexa::Task> waitDequeueTask(long timeoutMs);

    /// Wakes every call blocked in waitDequeueTask; each returns an empty pointer.
    void wakeUpAll();
    /// Removes and releases every queued task. Blocked waiters stay blocked.
    void clear();
    /// Removes and releases every queued task, as clear(), and from then on refuses every
    /// enqueue: the task given is released unqueued. For an owner whose users may still be
    /// inside an enqueue while it shuts down. Cannot be undone.
    void close();

    /// Number of queued tasks (tasks handed straight to a waiter are never counted).
    int size();
    /// Number of calls blocked in waitDequeueTask that no producer has served yet (for
    /// monitoring and tests).
    int waiterCount();
    /// Age of the front task: now minus its queuedTime, in whole milliseconds (truncated);
    /// 0 when the queue is empty.
    std::chrono::milliseconds getFirstTaskQueuedTime();

    /// One blocked waitDequeueTask call. Owned by that call; listed while it waits.
    struct Waiter {
        std::shared_ptr<plexa::Task> slot;  ///< the task handed over; empty when woken without one
        /// Signalled when the waiter is served.
        plexa::Condition condition;
        plexa::Mutex mutex;   ///< guards slot and served, used with condition
        bool served = false;  ///< set by the producer or wakeUpAll that delists the waiter
    };

private:
    /// Both enqueues; takes `task` (left empty once queued) and fills `seen` unless null.
    bool push(std::shared_ptr<plexa::Task>& task, bool urgent, Enqueued* seen);
    /// Delists the oldest waiter and gives it `task` (empty for a wake-up). Queue lock held.
    static void serve(Waiter& waiter, std::shared_ptr<plexa::Task> task);

    std::deque<std::shared_ptr<plexa::Task>> tasks_;
    std::deque<Waiter*> waiters_;
    bool closed_ = false;
    /// The queue lock's word (0: free). Held for the stamp and the list operation. Not
    /// recursive: no task is released while it is held.
    std::atomic<int> lockWord_{0};
};

}  // namespace Processing
}  // namespace PlexaUnified
