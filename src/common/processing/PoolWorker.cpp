// The thread body of plexa::ThreadPool: taking, running and ending.
#include "common/processing/internal/PoolWorker.h"

#include <atomic>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "common/processing/ThreadPool.h"
#include "foundation/Logging.h"
#include "foundation/ScopedLock.h"
#include "foundation/SteadyClock.h"
#include "foundation/ThreadName.h"
#include "foundation/TraceRecorder.h"

namespace plexa {

namespace {

constexpr const char* kFile = "src/common/processing/PoolWorker";

// Pool threads report through the background dispatcher's logger.
PlexaLogger* logger() {
    static PlexaLogger* const handle = PlexaLogger_getLogger("TaskDispatcher");
    return handle;
}

std::atomic<unsigned>& failingStarts() {
    static std::atomic<unsigned> count{0};
    return count;
}

// Takes one injected start failure, if any is left.
bool consumeInjectedFailure() {
    unsigned left = failingStarts().load(std::memory_order_relaxed);
    while (left > 0) {
        if (failingStarts().compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return true;
    }
    return false;
}

// Names the calling pool thread unless it already carries that name (`current`, kept by the
// thread). Renaming costs a system call; a thread running a stream of tasks of one name would
// otherwise make it for every task.
void nameThread(const std::string& name, std::string& current) {
    if (name == current && !name.empty())
        return;
    setThreadName(name);
    current = name;
}

}  // namespace

void ThreadPool::failThreadStartsForTesting(unsigned count) {
    failingStarts().store(count, std::memory_order_relaxed);
}

PoolWorker::PoolWorker(ThreadPool* pool, const std::string& name, std::shared_ptr<TaskList> normal,
                       std::shared_ptr<TaskList> urgent, std::shared_ptr<Mutex> queueLock,
                       unsigned idleTimeoutMs, unsigned maxThreads)
    : pool_(pool),
      name_(name),
      normal_(std::move(normal)),
      urgent_(std::move(urgent)),
      queueLock_(std::move(queueLock)),
      idleTimeoutMs_(idleTimeoutMs),
      maxThreads_(maxThreads) {}

PoolWorker::~PoolWorker() = default;

bool PoolWorker::startThread(const std::shared_ptr<PoolWorker>& self, std::string& error) {
    try {
        if (consumeInjectedFailure())
            throw std::system_error(EAGAIN, std::generic_category(), "thread start refused");
        std::thread([self] { self->run(); }).detach();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown failure";
    }
    return false;
}

void PoolWorker::logStartFailure(const std::string& error) const {
    PLEXA_LOG_ERROR(logger(), kFile, "plexa::PoolWorker::startThread",
                    "Could not start a thread for pool " << name_ << ": " << error);
}

void PoolWorker::queue(const std::shared_ptr<PoolWorker>& self, std::shared_ptr<Task> task,
                       bool urgent) {
    PoolWorker& worker = *self;
    bool wake = false;
    {
        ScopedLock lock(*worker.queueLock_);
        (urgent ? worker.urgent_ : worker.normal_)->push_back(std::move(task));
        wake = worker.takeWakeUp();
    }

    // Every thread busy: no signal, a busy thread takes the task when it is done with its own;
    // start one more thread if the pool is alive and below its maximum. The busy count only
    // matters while the pool may still grow, so a full pool does not read it.
    const unsigned threads = worker.threadCount_;
    if (threads < worker.maxThreads_ && worker.busyCount_ >= threads) {
        bool startFailed = false;
        std::string error;
        {
            ScopedLock lock(worker.workerLock_);
            if (worker.poolAlive() && worker.threadCount_ < worker.maxThreads_) {
                if (startThread(self, error))
                    ++worker.threadCount_;
                else
                    startFailed = true;
            }
        }
        if (startFailed)
            worker.logStartFailure(error);
        if (!wake)
            return;
    }
    // Otherwise wake a sleeping thread, unless one was woken already and has not yet come
    // back for the lists: that one takes this task too, and wakes another on its way if more
    // work waits (see run()). With none asleep there is nobody to wake: a thread that is not
    // busy checks the lists under the queue lock before it sleeps, and this task was queued
    // under that lock.
    if (wake)
        worker.wakeUp_.signal();
}

void PoolWorker::logTaskFailure(const std::string& taskName, const std::exception* error) noexcept {
    try {
        // Copied here, in this frame, so that the only touch of the shared exception object is
        // one the thread sanitizer can attribute to this function.
        if (error != nullptr) {
            const std::string what = error->what();
            PLEXA_LOG_ERROR(logger(), kFile, "plexa::PoolWorker::run",
                            "Task " << taskName << " failed with an exception: " << what);
        } else {
            PLEXA_LOG_ERROR(logger(), kFile, "plexa::PoolWorker::run",
                            "Task " << taskName << " failed with an unknown exception");
        }
    } catch (...) {
        // Logging itself failed (out of memory); the thread must go on regardless.
    }
}

void PoolWorker::runTask(std::shared_ptr<Task> task, std::string& threadName) noexcept {
    ++busyCount_;
    std::string taskName;
    const std::int64_t started = TraceRecorder::enabled() ? SteadyClock::now() : 0;
    try {
        taskName = task->getName();
        nameThread(taskName, threadName);
        task->execute();
    } catch (const std::exception& e) {
        logTaskFailure(taskName, &e);
    } catch (...) {
        logTaskFailure(taskName, nullptr);
    }
    if (started != 0)
        TraceRecorder::record(TraceRecorder::Category::Task, taskName, started,
                              SteadyClock::now() - started);
    task.reset();  // The task's destructor runs here, with no lock held.
    tasksRun_.fetch_add(1, std::memory_order_relaxed);
    --busyCount_;
}

bool PoolWorker::reclaimPlaceForQueuedWork() {
    bool work = false;
    {
        ScopedLock lock(*queueLock_);
        work = !listsEmpty();
    }
    if (!work)
        return false;
    ScopedLock lock(workerLock_);
    ThreadPool* pool = pool_.load(std::memory_order_relaxed);
    if (pool == nullptr || threadCount_ >= maxThreads_)
        return false;
    ++threadCount_;
    return true;
}

void PoolWorker::run() {
    std::string threadName;  // the name this thread carries now
    nameThread(name_, threadName);
    bool timedOut = false;
    for (;;) {
        bool leaving = false;
        // The worker lock is visited only when there is something to decide under it: the
        // pool gone, or an idle time-out. A thread coming back from a task goes straight to
        // the lists.
        if (timedOut || !poolAlive()) {
            ScopedLock lock(workerLock_);
            ThreadPool* pool = pool_.load(std::memory_order_relaxed);
            if (pool == nullptr) {
                --threadCount_;
                return;  // The last handle of the worker, if this was it, deletes it.
            }
            if (timedOut && threadCount_ > pool->minThreads_) {
                --threadCount_;
                leaving = true;
            }
        }
        // A task queued just before the place was given up may have found this thread
        // counted as idle and signalled nobody; look once more so that it is not stranded.
        if (leaving && !reclaimPlaceForQueuedWork())
            return;

        queueLock_->lock();
        timedOut = false;
        if (poolAlive() && listsEmpty()) {
            ++sleepers_;
            while (poolAlive() && listsEmpty()) {
                const bool expired = wakeUp_.wait(*queueLock_, idleTimeoutMs_) != 0;
                // Back at the lists: a wake-up given to this pool is used up (by this thread
                // or, had another been signalled, by the one that got here first).
                if (wakesPending_ > 0)
                    --wakesPending_;
                if (expired) {
                    timedOut = true;
                    break;
                }
            }
            --sleepers_;
        }
        // Work that arrived together with the time-out is run, not left behind.
        if (timedOut && !listsEmpty())
            timedOut = false;
        if (!timedOut) {
            while (poolAlive()) {
                std::shared_ptr<Task> task;
                if (!urgent_->empty()) {
                    task = std::move(urgent_->front());
                    urgent_->pop_front();
                } else if (!normal_->empty()) {
                    task = std::move(normal_->front());
                    normal_->pop_front();
                } else {
                    break;
                }
                // More work behind this task and a thread asleep with no wake-up on its way:
                // wake one, so that a burst spreads over the pool one wake-up at a time.
                const bool wake = !listsEmpty() && takeWakeUp();
                queueLock_->unlock();
                if (wake)
                    wakeUp_.signal();
                runTask(std::move(task), threadName);
                returning_.fetch_add(1, std::memory_order_relaxed);
                queueLock_->lock();
                returning_.fetch_sub(1, std::memory_order_relaxed);
            }
        }
        queueLock_->unlock();
        // Every pass over the lists ends with the pool's name (a system call only when the
        // thread carries a task's name).
        nameThread(name_, threadName);
    }
}

}  // namespace plexa
