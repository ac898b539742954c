// PlexaUnified::Processing::TaskDispatcher: logging and forwarding to the thread pool.
#include "common/processing/TaskDispatcher.h"

#include <memory>
#include <utility>

#include "common/processing/ThreadPool.h"
#include "common/processing/internal/RecycledFunctionTask.h"
#include "foundation/Logging.h"

namespace PlexaUnified {
namespace Processing {

namespace {

// Forwards work to a shared thread pool, turning each call into the pool's two flags, block and
// then urgent. Ready-made tasks are checked for null and logged before they are queued, while
// plain functions are first wrapped in a recycled function task and queued without a log entry.
constexpr const char* kFile = "src/common/processing/TaskDispatcher";

// The logger is looked up on the first call only; the static's initialisation is thread-safe, so
// any thread may log first.
PlexaLogger* logger() {
    static PlexaLogger* const handle = PlexaLogger_getLogger("TaskDispatcher");
    return handle;
}

}  // namespace

// The count is both minimum and maximum, so the constructor starts every thread. The pool turns
// seconds into milliseconds and caps them: 100 becomes 100000, while -1 wraps in the cast and ends
// at the cap, 4294967295.
TaskDispatcher::TaskDispatcher(const std::string& name, unsigned int threadCount, long idleSeconds)
    : pool(std::make_shared<plexa::ThreadPool>(threadCount, threadCount, name,
                                               static_cast<unsigned>(idleSeconds))) {}

void TaskDispatcher::enqueue(std::shared_ptr<plexa::Task> task) {
    if (!task)
        return;  // ignored, as by the pool: nothing logged, nothing queued
    // Must precede the std::move below, which empties the pointer; the size logged therefore
    // excludes this task.
    PLEXA_LOG_DEBUG(logger(), kFile, "PlexaUnified::Processing::TaskDispatcher::enqueue",
                    "Enqueue " << task->getName() << " - Queue Size: " << pool->queueSize());
    pool->enqueue(std::move(task), false, false);
}

void TaskDispatcher::enqueueBlock(std::shared_ptr<plexa::Task> task) {
    if (!task)
        return;  // ignored, as by the pool: nothing logged, nothing queued
    PLEXA_LOG_DEBUG(logger(), kFile, "PlexaUnified::Processing::TaskDispatcher::enqueueBlock",
                    "EnqueueBlock " << task->getName() << " - Queue Size: " << pool->queueSize());
    // The pool wraps the task in a BlockingTask and waits on its completion.
    pool->enqueue(std::move(task), true, false);
}

void TaskDispatcher::enqueueUrgent(std::shared_ptr<plexa::Task> task) {
    if (!task)
        return;  // ignored, as by the pool: nothing logged, nothing queued
    PLEXA_LOG_DEBUG(logger(), kFile, "PlexaUnified::Processing::TaskDispatcher::enqueueUrgent",
                    "EnqueueUrgent " << task->getName() << " - Queue Size: " << pool->queueSize());
    pool->enqueue(std::move(task), false, true);
}

void TaskDispatcher::enqueue(std::function<void()> function, const std::string& name) {
    pool->enqueue(makeRecycledFunctionTask(std::move(function), name), false, false);
}

void TaskDispatcher::enqueueBlock(std::function<void()> function, const std::string& name) {
    // The function task is itself wrapped in a BlockingTask here.
    pool->enqueue(makeRecycledFunctionTask(std::move(function), name), true, false);
}

void TaskDispatcher::enqueueUrgent(std::function<void()> function, const std::string& name) {
    pool->enqueue(makeRecycledFunctionTask(std::move(function), name), false, true);
}

unsigned int TaskDispatcher::queueSize() {
    return pool->queueSize();
}

// The queue length is read under the queue lock and the counters after it, so the values may
// belong to slightly different moments.
plexa::PoolSnapshot TaskDispatcher::snapshot() {
    return pool->snapshot();
}

}  // namespace Processing
}  // namespace PlexaUnified
