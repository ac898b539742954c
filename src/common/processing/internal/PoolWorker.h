// The state and thread body shared by all threads of one plexa::ThreadPool.
//
// Every pool thread runs run() on the pool's one PoolWorker and holds a shared handle of it,
// as does the pool; the worker is deleted by whichever lets go last, so a thread that outlives
// its pool still finds the worker, the task lists and the queue lock valid. The pool pointer is
// the only link back to the pool: it is cleared, under the worker lock, when the pool is
// destroyed, which tells the threads to end, and it is followed only under that lock.
//
// Locks: the queue lock (shared with the pool) guards both task lists; the worker lock guards
// the pool pointer and every change of the thread count. The two are never held at the same
// time, and tasks run with neither held. The busy count is atomic and needs no lock.
//
// Thread-safe. Only plexa::ThreadPool creates workers and starts their threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>

#include "foundation/Condition.h"
#include "foundation/Export.h"
#include "foundation/Mutex.h"
#include "foundation/Runnable.h"
#include "foundation/Task.h"

namespace plexa {

class ThreadPool;

class PLEXA_EXPORT PoolWorker : public Runnable {
public:
    using TaskList = std::deque<std::shared_ptr<Task>>;

    // A worker for `pool` with no threads yet. `idleTimeoutMs` bounds each idle wait
    // (0xFFFFFFFF: no limit); `name` names the threads while they are idle.
    PoolWorker(ThreadPool* pool, const std::string& name, std::shared_ptr<TaskList> normal,
               std::shared_ptr<TaskList> urgent, std::shared_ptr<Mutex> queueLock,
               unsigned idleTimeoutMs, unsigned maxThreads);
    ~PoolWorker() override;

    PoolWorker(const PoolWorker&) = delete;
    PoolWorker& operator=(const PoolWorker&) = delete;

    // The body of every pool thread: takes urgent tasks, then normal ones, and runs them
    // until the pool is destroyed, or until the thread is above the pool's minimum and found
    // no work for the idle time-out. Never throws: a task's exception is logged at error
    // level with the task's name and the thread goes on.
    void run() override;

private:
    friend class ThreadPool;

    // Appends `task` to one list, then wakes an idle thread or, when every thread is busy,
    // starts one more if the pool is alive and below its maximum. Touches only the worker
    // and what it shares, never the pool object itself outside the worker lock.
    static void queue(const std::shared_ptr<PoolWorker>& self, std::shared_ptr<Task> task,
                      bool urgent);

    // Starts one detached thread running self->run(). Call with the worker lock held; does
    // not count the thread. On failure returns false and sets `error`.
    static bool startThread(const std::shared_ptr<PoolWorker>& self, std::string& error);

    // Logs a failed thread start (call with no lock held).
    void logStartFailure(const std::string& error) const;

    // Runs one task with the busy count raised; catches and logs what it throws.
    // `threadName` is the name the calling thread carries, kept up to date.
    void runTask(std::shared_ptr<Task> task, std::string& threadName) noexcept;

    // Logs a task's exception (`error` null: not a std::exception). Out of line on purpose:
    // the exception object of a blocking task is shared with its enqueuer, which may destroy
    // it concurrently once released; the reference counting that makes this safe is invisible
    // to the thread sanitizer (see tests/tsan.supp).
    [[gnu::noinline]] static void logTaskFailure(const std::string& taskName,
                                                 const std::exception* error) noexcept;

    // Called by a thread that has just given up its place after an idle time-out: when work
    // arrived meanwhile and the pool is alive and below its maximum, takes the place back and
    // returns true.
    bool reclaimPlaceForQueuedWork();

    bool listsEmpty() const { return normal_->empty() && urgent_->empty(); }
    // Queue lock held: true when a sleeping thread should be woken for new work, i.e. one is
    // asleep, no wake-up is on its way already and no thread is coming back from a task (that
    // one takes the work, and wakes another if more waits); counts the wake-up then.
    bool takeWakeUp() {
        if (sleepers_ == 0 || wakesPending_ != 0 || returning_.load(std::memory_order_relaxed) != 0)
            return false;
        ++wakesPending_;
        return true;
    }
    bool poolAlive() const { return pool_.load(std::memory_order_acquire) != nullptr; }

    std::atomic<ThreadPool*> pool_;
    std::string name_;
    std::shared_ptr<TaskList> normal_;
    std::shared_ptr<TaskList> urgent_;
    std::shared_ptr<Mutex> queueLock_;
    Condition wakeUp_;
    unsigned idleTimeoutMs_;
    const unsigned maxThreads_;  // the pool's maximum, kept here for enqueuers
    Mutex workerLock_;
    // Changed only under the worker lock; read without it by queue(). Sequentially consistent,
    // like the queue lock around the lists, so that a thread that stops being busy and then
    // finds the lists empty cannot miss a task whose enqueuer saw it still busy.
    std::atomic<unsigned> threadCount_{0};
    // Threads asleep (or about to sleep) on the wake-up condition; changed under the queue
    // lock.
    std::atomic<unsigned> sleepers_{0};
    // Wake-ups signalled whose thread has not yet come back to the lists: at most one at a
    // time, so that an enqueuer signals (a system call) only when nobody is on the way. Under
    // the queue lock.
    unsigned wakesPending_ = 0;
    // Raised and lowered around each task without any lock; on a cache line of its own, so
    // that running tasks do not disturb enqueuers reading the members above.
    alignas(64) std::atomic<unsigned> busyCount_{0};
    // Tasks ended, counted beside the busy count on the same line (diagnostics).
    std::atomic<std::uint64_t> tasksRun_{0};
    // Threads done with a task and on their way back to the queue lock: raised without the
    // lock after the task, lowered under it. An enqueuer that sees one under the lock knows
    // that thread will look at the lists after this task was queued, so it signals nobody.
    std::atomic<unsigned> returning_{0};
};

}  // namespace plexa
