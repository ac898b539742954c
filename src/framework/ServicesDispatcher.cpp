// ServicesDispatcher: the services task queue, its pumping, update-access checks and watchdog.
#include "framework/ServicesDispatcher.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TovikCoreUtils/ThreadUtils.h"
#include "common/processing/TaskQueue.h"
#include "common/processing/internal/FutexLock.h"
#include "common/processing/internal/RecycledFunctionTask.h"
#include "foundation/BlockingTask.h"
#include "foundation/Event.h"
#include "foundation/Logging.h"
#include "foundation/Mutex.h"
#include "foundation/ScopedLock.h"
#include "foundation/SteadyClock.h"
#include "foundation/TraceRecorder.h"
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

// The information entries whose text never changes, made once: writing one costs the logger's
// level test and nothing else when information entries are off, where composing it in a stream
// would cost a stream's construction each time.
const std::string kBackToSafeSize = "Task queue is back to a safe size";
const std::string kBackToSafeSizeCleared = "Task queue is back to a safe size (cleared)";

}  // namespace

// The dispatcher's state. Owned by the dispatcher and, for the time of their call, by the
// enqueueBlock() calls in progress, so that the destructor may run while such a call is still
// on its way to the queue: the closed queue then refuses the task, whose release completes the
// caller with plexa::TaskDroppedError.
struct ServicesDispatcher::State {
    State() : dispatcherThreadId(currentThreadId()), taskAvailable(true) {}

    void enqueue(std::shared_ptr<plexa::Task> task, bool urgent);
    // The two per-task steps of pumping, inlined into pumpAll() and pumpNext().
    [[gnu::always_inline]] inline std::shared_ptr<plexa::Task> nextTask(std::int64_t now,
                                                                        std::int64_t& pickUpTime);
    [[gnu::always_inline]] inline std::int64_t executeTask(const std::shared_ptr<plexa::Task>& task,
                                                           std::int64_t pickUpTime);
    void pumpAll();
    void pumpNext();
    std::shared_ptr<ServicesDispatcherCallback> currentCallback();
    void signalTaskAvailable();
    void waitForTaskAvailable(int timeoutMs, bool limited);
    bool checkForUpdateAccess() const {
        return currentThreadId() == dispatcherThreadId.load(std::memory_order_acquire);
    }
    void ensureUpdateAccess(std::string name) const;

    // Watchdog, after an enqueue that saw `seen`: its stamp serves as "now". Fills `stalled`
    // when it finds a stall not reported before and an observer is registered.
    void warnOnDispatcherThreadBusy(const Processing::TaskQueue::Enqueued& seen,
                                    std::optional<StallEvent>& stalled);
    [[gnu::always_inline]] inline bool mayDispatcherThreadBeBusy(
        const Processing::TaskQueue::Enqueued& seen) const;
    // False only when warnOnDispatcherThreadBusy() has nothing to do after `seen`: the cheap
    // test every enqueue makes inline before it calls the check.
    [[gnu::always_inline]] inline bool mayNeedWarning(
        const Processing::TaskQueue::Enqueued& seen) const {
        return hasAnyTaskBeenPickedUp() ? mayDispatcherThreadBeBusy(seen) : seen.size > kGuardSize;
    }
    bool hasAnyTaskBeenPickedUp() const { return pickUpTime.load(std::memory_order_acquire) != 0; }
    bool wasLastPickedUpTaskCompleted() const {
        return completionTime.load(std::memory_order_acquire) != 0;
    }
    std::int64_t computeElapsedTime(std::int64_t now) const;
    std::int64_t computeTimeElapsedSinceLastTaskCompletion(std::int64_t now) const;
    bool hasGuardQueuedTimeBeenExceeded() {
        return taskQueue.getFirstTaskQueuedTime().count() > kGuardQueuedTimeMs;
    }

    // The members are grouped by who writes them how often, each group on cache lines of its
    // own: with producers on other cores, a line the pump writes for every task must not also
    // hold what every enqueue only reads, or each write and each read would move it.

    // Read by every enqueue, written rarely.
    alignas(64) std::atomic<std::uint64_t> dispatcherThreadId;
    // Set (before the queue is closed) by the dispatcher's destructor.
    std::atomic<bool> closed{false};
    std::atomic<bool> hasCallback{false};
    // With at most one waiter, set by the enqueue that signalled the event and cleared when a
    // wait begins: later enqueues skip the event's lock, the event being set already.
    std::atomic<bool> taskAvailableSignalled{false};
    // Calls inside waitForDispatcherTask; while there are several, every enqueue signals.
    std::atomic<int> taskWaiters{0};
    plexa::Event taskAvailable;
    // Recursive: a task may pump the dispatcher it runs on.
    plexa::Mutex pumpLock;
    // The callback is read and replaced under its own small lock (held only to copy the
    // handle); hasCallback spares enqueue that lock while no callback is set.
    std::mutex callbackLock;
    std::shared_ptr<ServicesDispatcherCallback> callback;

    // Written under its lock by every enqueue and take.
    alignas(64) Processing::TaskQueue taskQueue;

    // Steady-clock nanoseconds; written under taskInfoLock, readable without it. Written by
    // the pump for every task, read by every enqueue (the watchdog's filter).
    alignas(64) std::atomic<std::int64_t> pickUpTime{0};
    std::atomic<std::int64_t> completionTime{0};

    // The dispatcher thread's own, written for every task; others read them only when the
    // watchdog or a snapshot looks closer.
    // The task-info lock: taken at every pick-up, so it is a lock taken and let go inline.
    alignas(64) mutable std::atomic<int> taskInfoWord{0};
    mutable Processing::FutexLock taskInfoLock{taskInfoWord};
    std::string lastTaskName;

    // Diagnostics: written by the dispatcher thread, read by snapshot().
    void recordCompletion(const std::shared_ptr<plexa::Task>& task, std::int64_t pickUp,
                          std::int64_t nanos);
    // Claims the stall of the task taken at `pickUp` (true once per task) and counts it;
    // fills `stalled` when an observer is registered. Call under taskInfoLock.
    void claimStall(std::int64_t pickUp, std::int64_t elapsedMs,
                    std::optional<StallEvent>& stalled);
    void deliverStall(const StallEvent& event);
    std::atomic<std::uint64_t> tasksRun{0};
    std::atomic<std::int64_t> longestNanos{0};  // under taskInfoLock when written
    std::string longestTaskName;                // under taskInfoLock
    std::atomic<std::uint64_t> stallCount{0};
    std::atomic<std::int64_t> stalledPickUp{0};  // pick-up time of the stall reported last
    std::mutex observerLock;
    std::vector<std::weak_ptr<StallObserver>> observers;  // under observerLock
    std::atomic<bool> hasObservers{false};
};

ServicesDispatcher::ServicesDispatcher() : state_(std::make_shared<State>()) {}

ServicesDispatcher::~ServicesDispatcher() {
    state_->closed.store(true, std::memory_order_release);
    state_->taskQueue.close();  // releases the queued tasks, and refuses those still coming
}

void ServicesDispatcher::enqueue(std::shared_ptr<plexa::Task> task, bool urgent) {
    state_->enqueue(std::move(task), urgent);
}

void ServicesDispatcher::enqueue(std::function<void()> function, const std::string& name,
                                 bool urgent) {
    state_->enqueue(Processing::makeRecycledFunctionTask(std::move(function), name), urgent);
}

void ServicesDispatcher::State::enqueue(std::shared_ptr<plexa::Task> task, bool urgent) {
    if (!task)
        return;  // nothing to run: no watchdog check, no notification
    PLEXA_LOG_DEBUG(g_logger, kFile, "PlexaUnified::ServicesDispatcher::enqueue",
                    "ServicesDispatcher.enqueue: " << task->getName());
    Processing::TaskQueue::Enqueued seen;
    if (!taskQueue.enqueueTask(std::move(task), urgent, seen))
        return;  // closed: the task was released unqueued
    if (mayNeedWarning(seen)) {
        std::optional<StallEvent> stalled;
        warnOnDispatcherThreadBusy(seen, stalled);
        if (stalled)
            deliverStall(*stalled);
    }
    if (hasCallback.load(std::memory_order_acquire)) {
        if (auto current = currentCallback()) {
            if (!closed.load(std::memory_order_acquire))
                current->onTaskQueued();
            return;
        }
    }
    signalTaskAvailable();
}

void ServicesDispatcher::enqueueBlock(std::shared_ptr<plexa::Task> task, bool urgent) {
    if (!task)
        return;
    // Taken first: the state stays valid for this call even if the dispatcher is destroyed
    // meanwhile.
    std::shared_ptr<State> state = state_;
    if (state->checkForUpdateAccess()) {
        // Only this thread runs tasks: waiting here would wait for ever.
        task->execute();
        return;
    }
    // Keep only the completion: if the task is dropped unrun, its destruction releases us.
    std::shared_ptr<plexa::BlockingTask::Completion> completion;
    {
        auto blocking = std::make_shared<plexa::BlockingTask>(std::move(task));
        completion = blocking->completion();
        state->enqueue(std::move(blocking), urgent);
    }
    state.reset();
    // `this` may be gone once the wait ends (destruction drops the task): touch nothing after.
    completion->wait();
}

void ServicesDispatcher::enqueueBlock(std::function<void()> function, const std::string& name,
                                      bool urgent) {
    enqueueBlock(Processing::makeRecycledFunctionTask(std::move(function), name), urgent);
}

void ServicesDispatcher::pumpAll() {
    state_->pumpAll();
}

void ServicesDispatcher::State::pumpAll() {
    plexa::ScopedLock lock(pumpLock);
    ensureUpdateAccess("");
    // The completion time of one task serves as the pick-up time of the next: they are taken
    // back to back, and the clock is one of the costlier reads here.
    std::int64_t pickUp = 0;
    std::int64_t now = 0;
    while (auto task = nextTask(now, pickUp)) {
        now = executeTask(task, pickUp);
    }
    PLEXA_LOG_TRACE(g_logger, kFile, "PlexaUnified::ServicesDispatcher::pumpAll", " pumpAll.exit ");
}

void ServicesDispatcher::pumpNext() {
    state_->pumpNext();
}

void ServicesDispatcher::State::pumpNext() {
    plexa::ScopedLock lock(pumpLock);
    ensureUpdateAccess("");
    std::int64_t pickUp = 0;
    if (auto task = nextTask(0, pickUp))
        executeTask(task, pickUp);
}

void ServicesDispatcher::waitForDispatcherTask() {
    state_->waitForTaskAvailable(0, false);
}

void ServicesDispatcher::waitForDispatcherTask(long timeoutMs) {
    const int limit =
        timeoutMs < 0 ? -1 : (timeoutMs > INT_MAX ? INT_MAX : static_cast<int>(timeoutMs));
    state_->waitForTaskAvailable(limit, true);
}

void ServicesDispatcher::resetDispatcherThread() {
    State& state = *state_;
    const std::uint64_t self = currentThreadId();
    if (self == state.dispatcherThreadId.load(std::memory_order_acquire))
        return;
    plexa::ScopedLock lock(state.pumpLock);
    const std::uint64_t old = state.dispatcherThreadId.exchange(self, std::memory_order_acq_rel);
    PLEXA_LOG_DEBUG(
        g_logger, kFile, "PlexaUnified::ServicesDispatcher::resetDispatcherThread",
        "Reset dispatcher thread from [0x" << std::hex << old << "] to [0x" << self << "]");
}

void ServicesDispatcher::setDispatcherCallback(
    std::shared_ptr<ServicesDispatcherCallback> callback) {
    State& state = *state_;
    const bool set = static_cast<bool>(callback);
    {
        std::lock_guard<std::mutex> lock(state.callbackLock);
        state.callback.swap(callback);
        state.hasCallback.store(set, std::memory_order_release);
    }
    // The old callback, now in `callback`, is released here, outside the lock.
}

std::shared_ptr<ServicesDispatcherCallback> ServicesDispatcher::State::currentCallback() {
    std::lock_guard<std::mutex> lock(callbackLock);
    return callback;
}

bool ServicesDispatcher::checkForUpdateAccess() const {
    return state_->checkForUpdateAccess();
}

void ServicesDispatcher::ensureUpdateAccess(std::string name) const {
    state_->ensureUpdateAccess(std::move(name));
}

void ServicesDispatcher::State::ensureUpdateAccess(std::string name) const {
    if (checkForUpdateAccess())
        return;
    DispatcherAccessExceptionImpl exception(std::move(name));
    PLEXA_LOG_DEBUG(g_logger, kFile, "PlexaUnified::ServicesDispatcher::ensureUpdateAccess",
                    "ensureUpdateAccess " << exception.getMessage());
    throw exception;
}

void ServicesDispatcher::clear() {
    if (state_->taskQueue.size() > kGuardSize) {
        PlexaLog(g_logger, PLEXA_LOG_LEVEL_INFO, kFile, __LINE__,
                 "PlexaUnified::ServicesDispatcher::clear", kBackToSafeSizeCleared);
    }
    state_->taskQueue.clear();
}

int ServicesDispatcher::getQueueSize() const {
    return state_->taskQueue.size();
}

std::string ServicesDispatcher::getLastTaskName() const {
    std::lock_guard<Processing::FutexLock> lock(state_->taskInfoLock);
    return state_->lastTaskName;
}

inline std::shared_ptr<plexa::Task> ServicesDispatcher::State::nextTask(std::int64_t now,
                                                                        std::int64_t& pickUp) {
    // The take also tells the size left behind, exact at that moment, under the same lock.
    int remaining = 0;
    std::shared_ptr<plexa::Task> task = taskQueue.dequeueTask(remaining);
    if (!task)
        return task;
    // The name of a function task made here is copied in place, under the lock, into the last
    // task name's own storage (no allocation once it has grown to the names in use); any
    // other task's getName() runs first, outside the lock, and its result is swapped in (the
    // previous name is released after the lock).
    const std::string* inPlace = Processing::recycledFunctionTaskName(*task);
    std::string name;
    if (inPlace == nullptr)
        name = task->getName();
    // A time read before the take, but never before the task was queued.
    pickUp = std::max(now != 0 ? now : plexa::SteadyClock::now(), task->queuedTime);
    {
        std::lock_guard<Processing::FutexLock> lock(taskInfoLock);
        if (inPlace != nullptr)
            lastTaskName.assign(*inPlace);
        else
            lastTaskName.swap(name);
        pickUpTime.store(pickUp, std::memory_order_release);
        completionTime.store(0, std::memory_order_release);
    }
    if (remaining == kGuardSize) {
        PlexaLog(g_logger, PLEXA_LOG_LEVEL_INFO, kFile, __LINE__,
                 "PlexaUnified::ServicesDispatcher::nextTask", kBackToSafeSize);
    }
    return task;
}

inline std::int64_t ServicesDispatcher::State::executeTask(const std::shared_ptr<plexa::Task>& task,
                                                           std::int64_t pickUp) {
    // Debug is asked once before the task and, only if it was on then, again after it: a task
    // logs both of its debug entries or, when debug came on while it ran, neither.
    const bool debugBefore = PlexaLog_isDebugEnabled(g_logger) != 0;
    if (debugBefore) {
        PLEXA_LOG_AT(g_logger, PLEXA_LOG_LEVEL_DEBUG, kFile,
                     "PlexaUnified::ServicesDispatcher::executeTask",
                     " executing (" << task->getName() << ")");
    }
    task->execute();
    const std::int64_t completed = plexa::SteadyClock::now();
    completionTime.store(completed, std::memory_order_release);
    recordCompletion(task, pickUp, pickUp != 0 ? completed - pickUp : 0);
    if (plexa::TraceRecorder::enabled()) {
        plexa::TraceRecorder::record(plexa::TraceRecorder::Category::Task, task->getName(), pickUp,
                                     completed - pickUp);
    }
    const std::int64_t elapsed = pickUp != 0 ? toMillis(completed - pickUp) : 0;
    if (elapsed > kGuardExecutionTimeMs) {
        PLEXA_LOG_INFO(g_logger, kFile, "PlexaUnified::ServicesDispatcher::executeTask",
                       " executed (" << task->getName() << ") in [" << elapsed
                                     << "] milliseconds. This task exceeded the guard execution "
                                        "time of ["
                                     << kGuardExecutionTimeMs
                                     << "] milliseconds. Waiting time was ["
                                     << toMillis(pickUp - task->queuedTime) << "] milliseconds");
    } else if (debugBefore) {
        PLEXA_LOG_DEBUG(g_logger, kFile, "PlexaUnified::ServicesDispatcher::executeTask",
                        " executed (" << task->getName() << ") in [" << elapsed
                                      << "] milliseconds. Waiting time was ["
                                      << toMillis(pickUp - task->queuedTime) << "] milliseconds");
    }
    return completed;
}

void ServicesDispatcher::State::signalTaskAvailable() {
    // A waiter counts itself and clears taskAvailableSignalled before it looks at the queue.
    // If it found the queue empty, the queue lock orders its count and the cleared flag
    // before this read, so it is seen here.
    //
    // With several waiters, every enqueue signals: one signal releases one wait. With one
    // waiter or none, only the first enqueue since that wait began (or since the last wait)
    // sets the event and the following ones find it set already and skip its lock: a pump
    // that is busy, or already woken, is not signalled again, and producers do not queue up
    // on the event's lock.
    if (taskWaiters.load(std::memory_order_acquire) > 1) {
        taskAvailable.set();
        return;
    }
    if (!taskAvailableSignalled.load(std::memory_order_relaxed) &&
        !taskAvailableSignalled.exchange(true, std::memory_order_acq_rel)) {
        taskAvailable.set();
    }
}

void ServicesDispatcher::State::waitForTaskAvailable(int timeoutMs, bool limited) {
    struct WaiterCount {
        std::atomic<int>& count;
        explicit WaiterCount(std::atomic<int>& c) : count(c) { count.fetch_add(1); }
        ~WaiterCount() { count.fetch_sub(1); }
        WaiterCount(const WaiterCount&) = delete;
        WaiterCount& operator=(const WaiterCount&) = delete;
    } counted(taskWaiters);
    taskAvailableSignalled.store(false, std::memory_order_release);
    if (taskQueue.size() != 0)
        return;
    // Woken, timed out or unusable, the caller only needs to get control back.
    [[maybe_unused]] const bool woken =
        limited ? taskAvailable.wait(timeoutMs) : taskAvailable.wait();
}

// ---- Watchdog ------------------------------------------------------------------------------

void ServicesDispatcher::State::warnOnDispatcherThreadBusy(
    const Processing::TaskQueue::Enqueued& seen, std::optional<StallEvent>& stalled) {
    static constexpr const char* kFunction =
        "PlexaUnified::ServicesDispatcher::warnOnDispatcherThreadBusy";
    if (!hasAnyTaskBeenPickedUp()) {
        if (seen.size > kGuardSize) {
            PLEXA_LOG_INFO(g_logger, kFile, kFunction,
                           "Task queue has reached the size of ["
                               << seen.size << "]. No tasks have been run yet");
        }
        return;
    }
    if (!mayDispatcherThreadBeBusy(seen))
        return;

    std::lock_guard<Processing::FutexLock> lock(taskInfoLock);
    if (wasLastPickedUpTaskCompleted()) {
        if (hasGuardQueuedTimeBeenExceeded()) {
            const int size = taskQueue.size();
            if (size > kGuardSize) {
                PLEXA_LOG_WARNING(
                    g_logger, kFile, kFunction,
                    "The first task on the queue has been waiting for ["
                        << taskQueue.getFirstTaskQueuedTime().count()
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
                              "Task '" << lastTaskName << "' has been running for [" << elapsed
                                       << "] milliseconds exceeding the guard execution time of ["
                                       << kGuardExecutionTimeMs
                                       << "] milliseconds. Current queue size is ["
                                       << taskQueue.size() << "] task");
            claimStall(pickUpTime.load(std::memory_order_acquire), elapsed, stalled);
        }
    }
}

// Lock-free filter in front of the watchdog's exact check, on what the enqueue saw at its
// stamp: false only when no warning is due at that moment. Reads the pick-up time before the
// completion time, so a task taken in between makes the running task look older, never
// younger. The queued-time check uses the front task's stamp and the size the enqueue saw
// under the queue lock, so it needs neither that lock again nor a clock read.
inline bool ServicesDispatcher::State::mayDispatcherThreadBeBusy(
    const Processing::TaskQueue::Enqueued& seen) const {
    const std::int64_t pickUp = pickUpTime.load(std::memory_order_acquire);
    if (completionTime.load(std::memory_order_acquire) == 0) {
        return toMillis(seen.stamp - pickUp) > kGuardExecutionTimeMs;
    }
    return seen.size > kGuardSize &&
           toMillis(seen.stamp - seen.frontQueuedTime) > kGuardQueuedTimeMs;
}

std::int64_t ServicesDispatcher::State::computeElapsedTime(std::int64_t now) const {
    const std::int64_t pickUp = pickUpTime.load(std::memory_order_acquire);
    return pickUp != 0 ? toMillis(now - pickUp) : 0;
}

std::int64_t ServicesDispatcher::State::computeTimeElapsedSinceLastTaskCompletion(
    std::int64_t now) const {
    if (!hasAnyTaskBeenPickedUp())
        return 0;
    return toMillis(now - completionTime.load(std::memory_order_acquire));
}

// ---- Diagnostics ---------------------------------------------------------------------------

void ServicesDispatcher::State::recordCompletion(const std::shared_ptr<plexa::Task>& task,
                                                 std::int64_t pickUp, std::int64_t nanos) {
    // Only the dispatcher thread writes the counter: a plain increment, no locked operation.
    tasksRun.store(tasksRun.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (nanos <= longestNanos.load(std::memory_order_relaxed))
        return;
    std::lock_guard<Processing::FutexLock> lock(taskInfoLock);
    if (nanos <= longestNanos.load(std::memory_order_relaxed))
        return;
    longestNanos.store(nanos, std::memory_order_relaxed);
    // The name copied at pick-up, unless the task pumped and a task it ran was taken since.
    if (pickUpTime.load(std::memory_order_relaxed) == pickUp)
        longestTaskName = lastTaskName;
    else
        longestTaskName = task->getName();
}

void ServicesDispatcher::State::claimStall(std::int64_t pickUp, std::int64_t elapsedMs,
                                           std::optional<StallEvent>& stalled) {
    std::int64_t reported = stalledPickUp.load(std::memory_order_acquire);
    if (reported == pickUp || !stalledPickUp.compare_exchange_strong(reported, pickUp))
        return;
    stallCount.fetch_add(1, std::memory_order_relaxed);
    if (hasObservers.load(std::memory_order_acquire))
        stalled = StallEvent{lastTaskName, elapsedMs, taskQueue.size()};
}

void ServicesDispatcher::State::deliverStall(const StallEvent& event) {
    std::vector<std::weak_ptr<StallObserver>> targets;
    {
        std::lock_guard<std::mutex> lock(observerLock);
        targets = observers;
    }
    for (const auto& weak : targets) {
        if (auto observer = weak.lock()) {
            try {
                observer->onStall(event);
            } catch (...) {
                // An observer's failure must not reach the enqueuing caller or the monitor.
            }
        }
    }
}

DispatcherSnapshot ServicesDispatcher::snapshot() {
    State& state = *state_;
    DispatcherSnapshot result;
    result.tasksRun = state.tasksRun.load(std::memory_order_relaxed);
    result.stallCount = state.stallCount.load(std::memory_order_relaxed);
    const std::int64_t now = plexa::SteadyClock::now();
    {
        std::lock_guard<Processing::FutexLock> lock(state.taskInfoLock);
        const std::int64_t pickUp = state.pickUpTime.load(std::memory_order_acquire);
        if (pickUp != 0 && !state.wasLastPickedUpTaskCompleted()) {
            result.taskRunning = true;
            result.runningTaskName = state.lastTaskName;
            result.runningForMs = now > pickUp ? toMillis(now - pickUp) : 0;
        }
        result.longestTaskMs = toMillis(state.longestNanos.exchange(0, std::memory_order_relaxed));
        result.longestTaskName.swap(state.longestTaskName);
    }
    result.queueLength = state.taskQueue.size();
    if (result.queueLength > 0)
        result.oldestTaskAgeMs =
            std::max<std::int64_t>(0, state.taskQueue.getFirstTaskQueuedTime().count());
    return result;
}

void ServicesDispatcher::addStallObserver(std::weak_ptr<StallObserver> observer) {
    State& state = *state_;
    std::lock_guard<std::mutex> lock(state.observerLock);
    state.observers.push_back(std::move(observer));
    state.hasObservers.store(true, std::memory_order_release);
}

void ServicesDispatcher::removeStallObserver(const std::shared_ptr<StallObserver>& observer) {
    State& state = *state_;
    std::lock_guard<std::mutex> lock(state.observerLock);
    auto& list = state.observers;
    // Compared by owner, without taking a strong handle: no observer is destroyed under the lock.
    std::erase_if(list, [&observer](const std::weak_ptr<StallObserver>& entry) {
        return entry.expired() || (!entry.owner_before(observer) && !observer.owner_before(entry));
    });
    state.hasObservers.store(!list.empty(), std::memory_order_release);
}

void ServicesDispatcher::reportStalls() {
    State& state = *state_;
    std::optional<StallEvent> stalled;
    {
        std::lock_guard<Processing::FutexLock> lock(state.taskInfoLock);
        if (!state.hasAnyTaskBeenPickedUp() || state.wasLastPickedUpTaskCompleted())
            return;
        const std::int64_t elapsed = state.computeElapsedTime(plexa::SteadyClock::now());
        if (elapsed <= kGuardExecutionTimeMs)
            return;
        state.claimStall(state.pickUpTime.load(std::memory_order_acquire), elapsed, stalled);
    }
    if (stalled)
        state.deliverStall(*stalled);
}

}  // namespace PlexaUnified
