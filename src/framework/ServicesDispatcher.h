// The services task queue, pumped on the client's dispatcher thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Event.h"
#include "foundation/Export.h"
#include "foundation/Mutex.h"
#include "foundation/Task.h"
#include "framework/ServicesDispatcherCallback.h"

namespace PlexaUnified {

namespace Processing {
class TaskQueue;
}

// Serialises all work that changes service state onto one thread, the dispatcher thread.
// Any thread may enqueue; tasks run only when the dispatcher thread pumps. The dispatcher owns
// no thread: the dispatcher thread is the constructing thread until the client names its own
// pumping thread with resetDispatcherThread().
//
// The client learns that work is waiting either through its ServicesDispatcherCallback
// (told after every enqueue, on the enqueuing thread) or, with no callback set, by blocking in
// waitForDispatcherTask(). Exactly one of the two happens per enqueue.
//
//   dispatcher->resetDispatcherThread();            // on the pumping thread
//   for (;;) { dispatcher->waitForDispatcherTask(); dispatcher->pumpAll(); }
//
// Ordering: tasks run in the order they were queued, except that an urgent task goes before
// every task queued at that moment (of several urgent ones, the last queued runs first).
//
// Watchdog: after every enqueue the enqueuing thread checks whether the dispatcher thread is
// falling behind and logs it to the "services-dispatcher" logger: a task running longer than
// the guard execution time, a queue past the guard size whose first task waited longer than
// the guard queued time, or a queue past the guard size before any task has run. In the normal
// case the check reads the clock and a few atomics, and it builds a text only when a message
// is due.
//
// Thread-safety: thread-safe. pumpAll() and pumpNext() run only on the dispatcher thread.
// Locks are taken in the order pump lock, task-info lock, task-queue lock; the callback and
// task bodies run with neither the task-info nor the queue lock held.
class PLEXA_EXPORT ServicesDispatcher {
public:
    // Guard values of the watchdog, fixed for the process.
    static constexpr std::int64_t kGuardExecutionTimeMs = 2000;
    static constexpr std::int64_t kGuardQueuedTimeMs = 2000;
    static constexpr int kGuardSize = 5;

    // Makes the calling thread the dispatcher thread; empty queue, no callback.
    ServicesDispatcher();
    // Queued tasks are released unrun; a caller blocked in enqueueBlock() is released with
    // plexa::TaskDroppedError. Apart from such callers, no call may be running on the
    // dispatcher when it is destroyed.
    ~ServicesDispatcher();
    ServicesDispatcher(const ServicesDispatcher&) = delete;
    ServicesDispatcher& operator=(const ServicesDispatcher&) = delete;

    // Queues `task` (at the front if `urgent`), runs the watchdog check, then calls the
    // callback or, with none set, signals the task-available event. Any thread; never waits
    // for the dispatcher thread. An empty pointer is ignored.
    void enqueue(std::shared_ptr<plexa::Task> task, bool urgent = false);
    // Queues `function` as a task named `name`.
    void enqueue(std::function<void()> function, const std::string& name, bool urgent = false);

    // Queues `task` wrapped in a plexa::BlockingTask (named "BT-" + the task's name) and
    // returns once the dispatcher thread has run it. If the task throws, the exception leaves
    // the pump on the dispatcher thread and is rethrown here as well. If the task is dropped
    // unrun (clear() or destruction of the dispatcher), plexa::TaskDroppedError is thrown.
    // Called on the dispatcher thread itself, it runs the task directly instead of waiting
    // for itself.
    void enqueueBlock(std::shared_ptr<plexa::Task> task, bool urgent = false);
    // Runs `function` as a task named `name`, as above.
    void enqueueBlock(std::function<void()> function, const std::string& name, bool urgent = false);

    // Runs queued tasks until the queue is empty, including tasks queued meanwhile.
    // Dispatcher thread only: elsewhere throws DispatcherAccessExceptionImpl("") and runs
    // nothing. A task's exception leaves pumpAll(); the other tasks stay queued.
    void pumpAll();
    // Runs at most one queued task. Same thread rule and failures as pumpAll().
    void pumpNext();

    // Returns at once if a task is queued; otherwise blocks until an enqueue made with no
    // callback set signals the task-available event. One signal releases one wait; a signal
    // given while nobody waits releases the next wait. Any thread.
    void waitForDispatcherTask();
    // As above, waiting at most `timeoutMs` milliseconds; a negative value does not wait.
    void waitForDispatcherTask(long timeoutMs);

    // Makes the calling thread the dispatcher thread; waits for a pump in progress. Any thread.
    void resetDispatcherThread();

    // Replaces the callback; an empty pointer removes it. Each enqueue sees either the old or
    // the new one. Any thread.
    void setDispatcherCallback(std::shared_ptr<ServicesDispatcherCallback> callback);

    // True if and only if the calling thread is the dispatcher thread. Any thread.
    bool checkForUpdateAccess() const;

    // Returns on the dispatcher thread; elsewhere throws DispatcherAccessExceptionImpl(name),
    // `name` saying what was being accessed. Any thread.
    void ensureUpdateAccess(std::string name) const;

    // Drops every queued task unrun. Any thread.
    void clear();

    // Number of queued tasks. Any thread.
    int getQueueSize() const;

    // Name of the task taken last ("" before the first). Any thread.
    std::string getLastTaskName() const;

private:
    // Takes the front task and records it as picked up at `now` (0: read the clock).
    std::shared_ptr<plexa::Task> nextTask(std::int64_t now, std::int64_t& pickUpTime);
    // Runs the task and logs its timing; returns the completion time.
    std::int64_t executeTask(const std::shared_ptr<plexa::Task>& task, std::int64_t pickUpTime);
    std::shared_ptr<ServicesDispatcherCallback> currentCallback() const;
    void signalTaskAvailable();
    void waitForTaskAvailable(int timeoutMs, bool limited);

    // Watchdog.
    void warnOnDispatcherThreadBusy();
    bool mayDispatcherThreadBeBusy(std::int64_t now) const;
    bool hasAnyTaskBeenPickedUp() const;
    bool wasLastPickedUpTaskCompleted() const;
    std::int64_t computeElapsedTime(std::int64_t now) const;
    std::int64_t computeTimeElapsedSinceLastTaskCompletion(std::int64_t now) const;
    std::int64_t computeWaitingTime(const std::shared_ptr<plexa::Task>& task,
                                    std::int64_t pickUpTime) const;
    bool hasGuardQueuedTimeBeenExceeded() const;

    std::atomic<std::uint64_t> dispatcherThreadId_;
    std::shared_ptr<Processing::TaskQueue> taskQueue_;
    plexa::Event taskAvailable_;
    // Calls inside waitForDispatcherTask; while there are any, every enqueue signals.
    std::atomic<int> taskWaiters_{0};
    // With no waiter, set by the enqueue that signalled the event and cleared when a wait
    // begins: later enqueues skip the event's lock, the event being set already.
    std::atomic<bool> taskAvailableSignalled_{false};
    plexa::Mutex pumpLock_;
    // The callback is read and replaced under its own small lock (held only to copy the
    // handle); hasCallback_ spares enqueue that lock while no callback is set.
    mutable plexa::Mutex callbackLock_;
    std::shared_ptr<ServicesDispatcherCallback> callback_;
    std::atomic<bool> hasCallback_{false};
    // Steady-clock nanoseconds; written under taskInfoLock_, readable without it.
    std::atomic<std::int64_t> pickUpTime_{0};
    std::atomic<std::int64_t> completionTime_{0};
    // Pick-up time of the take that last left the queue empty: every task queued now was
    // stamped after it. 0 while unknown.
    std::atomic<std::int64_t> emptiedTime_{0};
    // A floor of the queue size and the clear() count it was read at; used by nextTask() only,
    // under the pump lock. clearCount_ counts clear() calls.
    int sizeFloor_ = 0;
    std::uint64_t sizeFloorClears_ = 0;
    std::atomic<std::uint64_t> clearCount_{0};
    mutable plexa::Mutex taskInfoLock_;
    std::string lastTaskName_;
};

}  // namespace PlexaUnified
