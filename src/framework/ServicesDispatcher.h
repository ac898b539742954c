/// @file
/// The services task queue, pumped on the client's dispatcher thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "foundation/Task.h"
#include "framework/DispatcherSnapshot.h"
#include "framework/ServicesDispatcherCallback.h"
#include "framework/StallObserver.h"

namespace PlexaUnified {

/// Serialises all work that changes service state onto one thread, the dispatcher thread.
/// Any thread may enqueue; tasks run only when the dispatcher thread pumps. The dispatcher owns
/// no thread: the dispatcher thread is the constructing thread until the client names its own
/// pumping thread with resetDispatcherThread().
///
/// The client learns that work is waiting either through its ServicesDispatcherCallback
/// (told after every enqueue, on the enqueuing thread) or, with no callback set, by blocking in
/// waitForDispatcherTask(). Exactly one of the two happens per enqueue.
///
/// ```
///  dispatcher->resetDispatcherThread();            // on the pumping thread
///  for (;;) { dispatcher->waitForDispatcherTask(); dispatcher->pumpAll(); }
/// ```
///
/// Ordering: tasks run in the order they were queued, except that an urgent task goes before
/// every task queued at that moment (of several urgent ones, the last queued runs first).
///
/// Watchdog: after every enqueue the enqueuing thread checks whether the dispatcher thread is
/// falling behind and logs it to the "services-dispatcher" logger: a task running longer than
/// the guard execution time, a queue past the guard size whose first task waited longer than
/// the guard queued time, or a queue past the guard size before any task has run. In the normal
/// case the check reads a few atomics and takes the queue's stamp of the task as "now" (no
/// clock read of its own), and it builds a text only when a message is due.
///
/// Cost per task: one steady-clock read when queued (the stamp, under the queue lock) and one
/// when it completes (which also serves as the next task's pick-up time); function tasks live
/// in recycled memory (see Processing::makeRecycledFunctionTask), and the pump copies their name
/// in place into the last task name's storage (no getName() call, no allocation once that
/// storage has grown to the names in use; tasks of other kinds are named by getName()); the
/// pump learns the queue size from the take itself. The queue lock and the task-info lock are
/// taken and let go inline (a compare-and-swap and an exchange while uncontended).
///
/// Thread-safety: thread-safe. pumpAll() and pumpNext() run only on the dispatcher thread.
/// Locks are taken in the order pump lock, task-info lock, task-queue lock; the callback and
/// task bodies run with neither the task-info nor the queue lock held.
class PLEXA_EXPORT ServicesDispatcher {
public:
    /// Guard values of the watchdog, fixed for the process.
    ///@{
    static constexpr std::int64_t kGuardExecutionTimeMs = 2000;
    static constexpr std::int64_t kGuardQueuedTimeMs = 2000;
    static constexpr int kGuardSize = 5;
    ///@}

    /// Makes the calling thread the dispatcher thread; empty queue, no callback.
    ServicesDispatcher();
    /// Queued tasks are released unrun; a caller blocked in enqueueBlock() is released with
    /// plexa::TaskDroppedError, and so is one that has entered enqueueBlock() but not yet
    /// queued its task or begun to wait: each enqueueBlock() call holds a handle of the
    /// dispatcher's shared state from entry to queueing (one atomic increment and decrement
    /// per enqueueBlock() call; a plain enqueue() takes no handle), and once the dispatcher is
    /// closed here its queue refuses every enqueue, releasing the task. Such a caller that was
    /// already past queueing may still run the watchdog check and tell the callback, both on
    /// the shared state. Apart from enqueueBlock() callers, no call may be running on the
    /// dispatcher when it is destroyed.
    ///@{
    ~ServicesDispatcher();
    ServicesDispatcher(const ServicesDispatcher&) = delete;
    ServicesDispatcher& operator=(const ServicesDispatcher&) = delete;
    ///@}

    /// Queues `task` (at the front if `urgent`), runs the watchdog check, then calls the
    /// callback or, with none set, signals the task-available event. Any thread; never waits
    /// for the dispatcher thread. An empty pointer is ignored.
    void enqueue(std::shared_ptr<plexa::Task> task, bool urgent = false);
    /// Queues `function` as a task named `name`.
    void enqueue(std::function<void()> function, const std::string& name, bool urgent = false);

    /// Queues `task` wrapped in a plexa::BlockingTask (named "BT-" + the task's name) and
    /// returns once the dispatcher thread has run it. If the task throws, the exception leaves
    /// the pump on the dispatcher thread and is rethrown here as well. If the task is dropped
    /// unrun (clear() or destruction of the dispatcher), plexa::TaskDroppedError is thrown.
    /// Called on the dispatcher thread itself, it runs the task directly instead of waiting
    /// for itself.
    void enqueueBlock(std::shared_ptr<plexa::Task> task, bool urgent = false);
    /// Runs `function` as a task named `name`, as above.
    void enqueueBlock(std::function<void()> function, const std::string& name, bool urgent = false);

    /// Runs queued tasks until the queue is empty, including tasks queued meanwhile.
    /// Dispatcher thread only: elsewhere throws DispatcherAccessExceptionImpl("") and runs
    /// nothing. A task's exception leaves pumpAll(); the other tasks stay queued.
    void pumpAll();
    /// Runs at most one queued task. Same thread rule and failures as pumpAll().
    void pumpNext();

    /// Returns at once if a task is queued; otherwise blocks until an enqueue made with no
    /// callback set signals the task-available event. One signal releases one wait; a signal
    /// given while nobody waits releases the next wait. Any thread.
    void waitForDispatcherTask();
    /// As above, waiting at most `timeoutMs` milliseconds; a negative value does not wait.
    void waitForDispatcherTask(long timeoutMs);

    /// Makes the calling thread the dispatcher thread; waits for a pump in progress. Any thread.
    void resetDispatcherThread();

    /// Replaces the callback; an empty pointer removes it. Each enqueue sees either the old or
    /// the new one. Any thread.
    void setDispatcherCallback(std::shared_ptr<ServicesDispatcherCallback> callback);

    /// True if and only if the calling thread is the dispatcher thread. Any thread.
    bool checkForUpdateAccess() const;

    /// Returns on the dispatcher thread; elsewhere throws DispatcherAccessExceptionImpl(name),
    /// `name` saying what was being accessed. Any thread.
    void ensureUpdateAccess(std::string name) const;

    /// Drops every queued task unrun. Any thread.
    void clear();

    /// Number of queued tasks. Any thread.
    int getQueueSize() const;

    /// Name of the task taken last ("" before the first). Any thread.
    std::string getLastTaskName() const;

    // Diagnostics. The figures are kept whatever is registered: a counter and a comparison
    // per task on the dispatcher thread, nothing per enqueue.

    /// What the dispatcher is doing now (see DispatcherSnapshot); resets the longest task
    /// since the previous snapshot. Any thread; takes the task-info and the queue lock briefly.
    DispatcherSnapshot snapshot();

    /// Registers `observer` for StallEvents; held weakly, so the dispatcher never keeps it
    /// alive, and an observer that is gone is skipped. Registering the same observer twice
    /// tells it twice. Any thread.
    void addStallObserver(std::weak_ptr<StallObserver> observer);
    /// Unregisters every registration of `observer`. A delivery already under way may still
    /// reach it. Any thread.
    void removeStallObserver(const std::shared_ptr<StallObserver>& observer);

    /// Looks once for a stall of the dispatcher thread: a task that has run longer than the
    /// guard execution time and was not yet reported. Counts it and tells the observers on
    /// the calling thread, with no lock held. Writes no log entry (the watchdog's entries come
    /// from enqueues only). For hosts and StallMonitor: a stall is otherwise found only when
    /// something is enqueued. Any thread.
    void reportStalls();

private:
    /// Everything the operations use, shared with the enqueueBlock() calls in progress (see
    /// the destructor).
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace PlexaUnified
