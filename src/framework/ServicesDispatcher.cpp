// ServicesDispatcher: the services task queue, its pumping, update-access checks and watchdog.
#include "framework/ServicesDispatcher.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "TovikCoreUtils/ThreadUtils.h"
#include "common/processing/TaskQueue.h"
#include "foundation/BlockingTask.h"
#include "foundation/FunctionTask.h"
#include "foundation/Logging.h"
#include "foundation/ScopedLock.h"
#include "foundation/SteadyClock.h"
#include "framework/DispatcherAccessExceptionImpl.h"

namespace PlexaUnified {
namespace {

PlexaLogger* const g_logger = PlexaLogger_getLogger("services-dispatcher");

constexpr const char* kFile = "src/framework/ServicesDispatcher";
constexpr std::int64_t kNanosPerMilli = 1'000'000;

std::int64_t toMillis(std::int64_t nanos) {
    return nanos / kNanosPerMilli;
}

std::uint64_t currentThreadId() {
    return TovikCoreUtils::ThreadUtils::getCurrentThreadId();
}

}  // namespace

ServicesDispatcher::ServicesDispatcher()
    : dispatcherThreadId_(currentThreadId()),
      taskQueue_(std::make_shared<Processing::TaskQueue>()),
      taskAvailable_(true) {}

ServicesDispatcher::~ServicesDispatcher() = default;

void ServicesDispatcher::enqueue(std::shared_ptr<plexa::Task> task, bool urgent) {
    if (!task)
        return;  // nothing to run: no watchdog check, no notification
    PLEXA_LOG_DEBUG(g_logger, kFile, "PlexaUnified::ServicesDispatcher::enqueue",
                    "ServicesDispatcher.enqueue: " << task->getName());
    taskQueue_->enqueueTask(std::move(task), urgent);
    warnOnDispatcherThreadBusy();
    if (hasCallback_.load(std::memory_order_acquire)) {
        if (auto callback = currentCallback()) {
            callback->onTaskQueued();
            return;
        }
    }
    signalTaskAvailable();
}

void ServicesDispatcher::enqueue(std::function<void()> function, const std::string& name,
                                 bool urgent) {
    enqueue(std::make_shared<TovikCoreUtils::FunctionTask>(std::move(function), name), urgent);
}

void ServicesDispatcher::enqueueBlock(std::shared_ptr<plexa::Task> task, bool urgent) {
    if (!task)
        return;
    if (checkForUpdateAccess()) {
        // Only this thread runs tasks: waiting here would wait for ever.
        task->execute();
        return;
    }
    // Keep only the completion: if the task is dropped unrun, its destruction releases us.
    std::shared_ptr<plexa::BlockingTask::Completion> completion;
    {
        auto blocking = std::make_shared<plexa::BlockingTask>(std::move(task));
        completion = blocking->completion();
        enqueue(std::move(blocking), urgent);
    }
    // `this` may be gone once the wait ends (destruction drops the task): touch nothing after.
    completion->wait();
}

void ServicesDispatcher::enqueueBlock(std::function<void()> function, const std::string& name,
                                      bool urgent) {
    enqueueBlock(std::make_shared<TovikCoreUtils::FunctionTask>(std::move(function), name), urgent);
}

void ServicesDispatcher::pumpAll() {
    plexa::ScopedLock lock(pumpLock_);
    ensureUpdateAccess("");
    // The completion time of one task serves as the pick-up time of the next: they are taken
    // back to back, and the clock is one of the costlier reads here.
    std::int64_t pickUpTime = 0;
    std::int64_t now = 0;
    while (auto task = nextTask(now, pickUpTime)) {
        now = executeTask(task, pickUpTime);
    }
    PLEXA_LOG_TRACE(g_logger, kFile, "PlexaUnified::ServicesDispatcher::pumpAll", " pumpAll.exit ");
}

void ServicesDispatcher::pumpNext() {
    plexa::ScopedLock lock(pumpLock_);
    ensureUpdateAccess("");
    std::int64_t pickUpTime = 0;
    if (auto task = nextTask(0, pickUpTime))
        executeTask(task, pickUpTime);
}

void ServicesDispatcher::waitForDispatcherTask() {
    waitForTaskAvailable(0, false);
}

void ServicesDispatcher::waitForDispatcherTask(long timeoutMs) {
    const int limit =
        timeoutMs < 0 ? -1 : (timeoutMs > INT_MAX ? INT_MAX : static_cast<int>(timeoutMs));
    waitForTaskAvailable(limit, true);
}

void ServicesDispatcher::resetDispatcherThread() {
    const std::uint64_t self = currentThreadId();
    if (self == dispatcherThreadId_.load(std::memory_order_acquire))
        return;
    plexa::ScopedLock lock(pumpLock_);
    const std::uint64_t old = dispatcherThreadId_.exchange(self, std::memory_order_acq_rel);
    PLEXA_LOG_DEBUG(
        g_logger, kFile, "PlexaUnified::ServicesDispatcher::resetDispatcherThread",
        "Reset dispatcher thread from [0x" << std::hex << old << "] to [0x" << self << "]");
}

void ServicesDispatcher::setDispatcherCallback(
    std::shared_ptr<ServicesDispatcherCallback> callback) {
    const bool set = static_cast<bool>(callback);
    {
        plexa::ScopedLock lock(callbackLock_);
        callback_.swap(callback);
        hasCallback_.store(set, std::memory_order_release);
    }
    // The old callback, now in `callback`, is released here, outside the lock.
}

std::shared_ptr<ServicesDispatcherCallback> ServicesDispatcher::currentCallback() const {
    plexa::ScopedLock lock(callbackLock_);
    return callback_;
}

bool ServicesDispatcher::checkForUpdateAccess() const {
    return currentThreadId() == dispatcherThreadId_.load(std::memory_order_acquire);
}

void ServicesDispatcher::ensureUpdateAccess(std::string name) const {
    if (checkForUpdateAccess())
        return;
    DispatcherAccessExceptionImpl exception(std::move(name));
    PLEXA_LOG_DEBUG(g_logger, kFile, "PlexaUnified::ServicesDispatcher::ensureUpdateAccess",
                    "ensureUpdateAccess " << exception.getMessage());
    throw exception;
}

void ServicesDispatcher::clear() {
    if (taskQueue_->size() > kGuardSize) {
        PLEXA_LOG_INFO(g_logger, kFile, "PlexaUnified::ServicesDispatcher::clear",
                       "Task queue is back to a safe size (cleared)");
    }
    clearCount_.fetch_add(1, std::memory_order_acq_rel);
    taskQueue_->clear();
}

int ServicesDispatcher::getQueueSize() const {
    return taskQueue_->size();
}

std::string ServicesDispatcher::getLastTaskName() const {
    plexa::ScopedLock lock(taskInfoLock_);
    return lastTaskName_;
}

std::shared_ptr<plexa::Task> ServicesDispatcher::nextTask(std::int64_t now,
                                                          std::int64_t& pickUpTime) {
    std::shared_ptr<plexa::Task> task = taskQueue_->dequeueTask();
    if (!task)
        return task;
    std::string name = task->getName();
    // A time read before the take, but never before the task was queued.
    pickUpTime = std::max(now != 0 ? now : plexa::SteadyClock::now(), task->queuedTime);
    {
        plexa::ScopedLock lock(taskInfoLock_);
        lastTaskName_.swap(name);
        pickUpTime_.store(pickUpTime, std::memory_order_release);
        completionTime_.store(0, std::memory_order_release);
    }
    // Only takes and clear() shrink the queue. While no clear() has run since the size was
    // last read, that size less the takes since is a floor of the size now; above the guard
    // size, the size can be neither 0 nor exactly the guard size, and is not read again.
    const std::uint64_t clears = clearCount_.load(std::memory_order_acquire);
    if (clears == sizeFloorClears_ && sizeFloor_ - 1 > kGuardSize) {
        --sizeFloor_;
        return task;
    }
    const int size = taskQueue_->size();
    sizeFloor_ = size;
    sizeFloorClears_ = clears;
    if (size == 0) {
        emptiedTime_.store(pickUpTime, std::memory_order_release);
    } else if (size == kGuardSize) {
        PLEXA_LOG_INFO(g_logger, kFile, "PlexaUnified::ServicesDispatcher::nextTask",
                       "Task queue is back to a safe size");
    }
    return task;
}

std::int64_t ServicesDispatcher::executeTask(const std::shared_ptr<plexa::Task>& task,
                                             std::int64_t pickUpTime) {
    PLEXA_LOG_DEBUG(g_logger, kFile, "PlexaUnified::ServicesDispatcher::executeTask",
                    " executing (" << task->getName() << ")");
    task->execute();
    const std::int64_t completed = plexa::SteadyClock::now();
    completionTime_.store(completed, std::memory_order_release);
    const std::int64_t elapsed = pickUpTime != 0 ? toMillis(completed - pickUpTime) : 0;
    if (elapsed > kGuardExecutionTimeMs) {
        PLEXA_LOG_INFO(g_logger, kFile, "PlexaUnified::ServicesDispatcher::executeTask",
                       " executed (" << task->getName() << ") in [" << elapsed
                                     << "] milliseconds. This task exceeded the guard execution "
                                        "time of ["
                                     << kGuardExecutionTimeMs
                                     << "] milliseconds. Waiting time was ["
                                     << computeWaitingTime(task, pickUpTime) << "] milliseconds");
    } else {
        PLEXA_LOG_DEBUG(g_logger, kFile, "PlexaUnified::ServicesDispatcher::executeTask",
                        " executed (" << task->getName() << ") in [" << elapsed
                                      << "] milliseconds. Waiting time was ["
                                      << computeWaitingTime(task, pickUpTime) << "] milliseconds");
    }
    return completed;
}

void ServicesDispatcher::signalTaskAvailable() {
    // A waiter counts itself before it looks at the queue. If it found the queue
    // empty, the queue lock orders its count before this read, so it is seen here
    // and signalled.
    if (taskWaiters_.load(std::memory_order_acquire) > 0) {
        taskAvailable_.set();
        return;
    }
    // Nobody waits: the first such enqueue leaves the event set for the next
    // wait; the following ones find it set already.
    if (!taskAvailableSignalled_.load(std::memory_order_relaxed) &&
        !taskAvailableSignalled_.exchange(true, std::memory_order_acq_rel)) {
        taskAvailable_.set();
    }
}

void ServicesDispatcher::waitForTaskAvailable(int timeoutMs, bool limited) {
    struct WaiterCount {
        std::atomic<int>& count;
        explicit WaiterCount(std::atomic<int>& c) : count(c) { count.fetch_add(1); }
        ~WaiterCount() { count.fetch_sub(1); }
        WaiterCount(const WaiterCount&) = delete;
        WaiterCount& operator=(const WaiterCount&) = delete;
    } counted(taskWaiters_);
    taskAvailableSignalled_.store(false, std::memory_order_release);
    if (taskQueue_->size() != 0)
        return;
    // Woken, timed out or unusable, the caller only needs to get control back.
    [[maybe_unused]] const bool woken =
        limited ? taskAvailable_.wait(timeoutMs) : taskAvailable_.wait();
}

// ---- Watchdog ------------------------------------------------------------------------------

void ServicesDispatcher::warnOnDispatcherThreadBusy() {
    static constexpr const char* kFunction =
        "PlexaUnified::ServicesDispatcher::warnOnDispatcherThreadBusy";
    if (!hasAnyTaskBeenPickedUp()) {
        const int size = taskQueue_->size();
        if (size > kGuardSize) {
            PLEXA_LOG_INFO(
                g_logger, kFile, kFunction,
                "Task queue has reached the size of [" << size << "]. No tasks have been run yet");
        }
        return;
    }
    const std::int64_t now = plexa::SteadyClock::now();
    if (!mayDispatcherThreadBeBusy(now))
        return;

    plexa::ScopedLock lock(taskInfoLock_);
    if (wasLastPickedUpTaskCompleted()) {
        if (hasGuardQueuedTimeBeenExceeded()) {
            const int size = taskQueue_->size();
            if (size > kGuardSize) {
                PLEXA_LOG_WARNING(
                    g_logger, kFile, kFunction,
                    "The first task on the queue has been waiting for ["
                        << taskQueue_->getFirstTaskQueuedTime().count()
                        << "] milliseconds exceeding the guard queued time of ["
                        << kGuardQueuedTimeMs << "] milliseconds. Queue size reached [" << size
                        << "] task exceeding the guard size of [" << kGuardSize
                        << "] tasks. The last executed task was completed ["
                        << computeTimeElapsedSinceLastTaskCompletion(plexa::SteadyClock::now())
                        << "] milliseconds ago");
            }
        }
    } else {
        const std::int64_t elapsed = computeElapsedTime(plexa::SteadyClock::now());
        if (elapsed > kGuardExecutionTimeMs) {
            PLEXA_LOG_WARNING(g_logger, kFile, kFunction,
                              "Task '" << lastTaskName_ << "' has been running for [" << elapsed
                                       << "] milliseconds exceeding the guard execution time of ["
                                       << kGuardExecutionTimeMs
                                       << "] milliseconds. Current queue size is ["
                                       << taskQueue_->size() << "] task");
        }
    }
}

// Lock-free filter in front of the watchdog's exact check: false only when no
// warning can be due. Reads the pick-up time before the completion time, so a
// task taken in between makes the running task look older, never younger.
bool ServicesDispatcher::mayDispatcherThreadBeBusy(std::int64_t now) const {
    const std::int64_t pickUp = pickUpTime_.load(std::memory_order_acquire);
    if (completionTime_.load(std::memory_order_acquire) == 0) {
        return toMillis(now - pickUp) > kGuardExecutionTimeMs;
    }
    const std::int64_t emptied = emptiedTime_.load(std::memory_order_acquire);
    if (emptied != 0 && toMillis(now - emptied) <= kGuardQueuedTimeMs)
        return false;
    return hasGuardQueuedTimeBeenExceeded();
}

bool ServicesDispatcher::hasAnyTaskBeenPickedUp() const {
    return pickUpTime_.load(std::memory_order_acquire) != 0;
}

bool ServicesDispatcher::wasLastPickedUpTaskCompleted() const {
    return completionTime_.load(std::memory_order_acquire) != 0;
}

std::int64_t ServicesDispatcher::computeElapsedTime(std::int64_t now) const {
    const std::int64_t pickUp = pickUpTime_.load(std::memory_order_acquire);
    return pickUp != 0 ? toMillis(now - pickUp) : 0;
}

std::int64_t ServicesDispatcher::computeTimeElapsedSinceLastTaskCompletion(std::int64_t now) const {
    if (!hasAnyTaskBeenPickedUp())
        return 0;
    return toMillis(now - completionTime_.load(std::memory_order_acquire));
}

std::int64_t ServicesDispatcher::computeWaitingTime(const std::shared_ptr<plexa::Task>& task,
                                                    std::int64_t pickUpTime) const {
    return toMillis(pickUpTime - task->queuedTime);
}

bool ServicesDispatcher::hasGuardQueuedTimeBeenExceeded() const {
    return taskQueue_->getFirstTaskQueuedTime().count() > kGuardQueuedTimeMs;
}

}  // namespace PlexaUnified
