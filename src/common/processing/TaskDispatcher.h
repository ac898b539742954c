/// @file
/// A named background dispatcher: the front to one thread pool for work that need not run on
/// the services dispatcher thread.
///
/// ```
///  PlexaUnified::Processing::TaskDispatcher background("Indexer", 4, 100);
///  background.enqueue([] { rebuildIndex(); }, "RebuildIndex");
///  background.enqueueBlock(task);  // returns after task->execute() finished on a pool thread
/// ```
///
/// Exactly `threadCount` threads run for the pool's whole life. Copies share one pool; the pool
/// is destroyed with the last copy, which drops the tasks still queued (see plexa::ThreadPool).
///
/// The three task overloads log a debug entry on the logger "TaskDispatcher" before queueing
/// ("Enqueue ", "EnqueueBlock " or "EnqueueUrgent " + the task's name + " - Queue Size: " + the
/// number of tasks waiting); the entry is composed only when debug is enabled. The function
/// overloads do not log.
///
/// An empty task pointer is ignored by all three task overloads, as by the task queue, the
/// pool and the services dispatcher: nothing is logged or queued, and enqueueBlock returns at
/// once.
///
/// Thread-safe: any thread may call any operation on a dispatcher it does not destroy
/// meanwhile. enqueueBlock must not be called from a task of the same pool when every pool
/// thread may be blocked the same way: no thread would be left to run the queued task.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/processing/PoolSnapshot.h"
#include "foundation/Export.h"
#include "foundation/Task.h"

namespace plexa {
class ThreadPool;
}

namespace PlexaUnified {
namespace Processing {

/// A named background dispatcher: the front to one thread pool (see the file's description).
/// Thread-safe.
class PLEXA_EXPORT TaskDispatcher {
public:
    /// Starts a pool of exactly `threadCount` threads named `name`; `idleSeconds` is the period
    /// at which an idle thread wakes and checks again.
    TaskDispatcher(const std::string& name, unsigned int threadCount, long idleSeconds);

    /// Queues `task` at the back of the normal list.
    void enqueue(std::shared_ptr<plexa::Task> task);
    /// Queues `task` and returns after it ran on a pool thread; rethrows what it threw, and
    /// throws plexa::TaskDroppedError when the pool was destroyed before it could run.
    void enqueueBlock(std::shared_ptr<plexa::Task> task);
    /// Queues `task` at the back of the urgent list, which runs before the normal one.
    void enqueueUrgent(std::shared_ptr<plexa::Task> task);

    /// The same for a function, wrapped in a TovikCoreUtils::FunctionTask named `name`.
    ///@{
    void enqueue(std::function<void()> function, const std::string& name);
    void enqueueBlock(std::function<void()> function, const std::string& name);
    void enqueueUrgent(std::function<void()> function, const std::string& name);
    ///@}

    /// Tasks waiting in the pool's two lists; running tasks are not counted.
    unsigned int queueSize();

    /// The pool's threads, busy threads, waiting tasks and tasks run. Any thread.
    plexa::PoolSnapshot snapshot();

private:
    std::shared_ptr<plexa::ThreadPool> pool;
};

}  // namespace Processing
}  // namespace PlexaUnified
