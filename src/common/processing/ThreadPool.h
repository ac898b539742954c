/// @file
/// A pool of detached threads that run tasks from an urgent and a normal list.
///
/// The pool starts `minThreads` threads at construction and adds one more, up to `maxThreads`,
/// whenever a task is queued while every thread is busy. A thread above the minimum that stays
/// idle for the idle time-out ends. Urgent tasks run before normal ones; each list runs in the
/// order queued.
///
/// ```
///  plexa::ThreadPool pool(2, 4, "Indexer", 100);
///  pool.enqueue(std::make_shared<TovikCoreUtils::FunctionTask>(work, "Index"), false, false);
///  pool.enqueue(otherTask, /*block=*/true, /*urgent=*/false);  // returns after it ran
/// ```
///
/// Threads are detached and never joined. Destroying the pool drops the tasks still queued,
/// lets idle threads end promptly and lets running tasks finish on their own; the threads keep
/// only shared-owned state (the PoolWorker, the lists and their lock), so they may outlive the
/// pool safely.
///
/// A task that throws on a pool thread is logged at error level (logger "TaskDispatcher") with
/// its name; the thread goes on with the next task.
///
/// Thread-safe: any thread may call enqueue() and queueSize(). The destructor must not run
/// while another thread is inside a non-blocking enqueue() on the same pool; a caller blocked
/// in a blocking enqueue() is released (see enqueue()).
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "common/processing/PoolSnapshot.h"
#include "foundation/Export.h"
#include "foundation/Mutex.h"
#include "foundation/Task.h"

namespace plexa {

class PoolWorker;

/// A pool of detached threads running an urgent and a normal task list (see the file's
/// description).
class PLEXA_EXPORT ThreadPool {
public:
    /// A list of queued tasks, first to run at the front.
    using TaskList = std::deque<std::shared_ptr<Task>>;

    /// Starts `minThreads` threads (never more than `maxThreads`), named `name` while idle
    /// ("PoolThread" when `name` is empty). `idleSeconds` is how long a thread above the
    /// minimum waits for work before it ends; with minimum equal to maximum it is only the
    /// period at which an idle thread wakes and checks again. A thread that cannot be started
    /// is logged at error level and not counted.
    ThreadPool(unsigned minThreads, unsigned maxThreads, const std::string& name,
               unsigned idleSeconds);

    /// The same with the idle time-out in milliseconds (values beyond 0xFFFFFFFE ms mean no
    /// limit).
    ThreadPool(unsigned minThreads, unsigned maxThreads, const std::string& name,
               std::chrono::milliseconds idleTimeout);

    /// Drops the queued tasks unrun, tells every thread to end and wakes the idle ones. Does
    /// not wait: a thread running a task finishes it first and then ends.
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// Queues `task` at the back of the urgent list (`urgent`) or of the normal list, then
    /// wakes an idle thread, or starts one more thread when all are busy and the maximum
    /// allows. With `block` the call returns only after the task has run on a pool thread;
    /// it then rethrows what the task threw, and throws plexa::TaskDroppedError when the
    /// pool's destruction dropped the task unrun. An empty pointer is ignored: nothing is
    /// queued and the call returns at once, blocking or not. Allocation failures propagate with
    /// the lists unchanged.
    void enqueue(std::shared_ptr<Task> task, bool block, bool urgent);

    /// Tasks waiting in both lists; running tasks are not counted.
    unsigned queueSize();

    /// Threads, busy threads, waiting tasks and tasks run (see PoolSnapshot). Any thread;
    /// takes the queue lock briefly.
    PoolSnapshot snapshot();

    /// Test support: the next `count` thread starts of every pool fail as if the system had
    /// refused to create a thread. Thread-safe.
    static void failThreadStartsForTesting(unsigned count);

private:
    friend class PoolWorker;

    void startThreads();

    std::shared_ptr<PoolWorker> worker_;
    std::shared_ptr<TaskList> normal_;
    std::shared_ptr<TaskList> urgent_;
    std::shared_ptr<Mutex> queueLock_;
    unsigned minThreads_;
    unsigned maxThreads_;
};

}  // namespace plexa
