/// @file
/// plexa::BlockingTask: a task whose enqueuer waits until it has run.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "foundation/Task.h"

namespace plexa {

/// Wraps a task so that whoever queued it can wait for it. The enqueuer keeps only the
/// Completion, so that a queue dropping its reference to the task releases the enqueuer:
///
/// ```
///  auto task = std::make_shared<plexa::BlockingTask>(work);
///  auto done = task->completion();
///  queue.enqueueTask(std::move(task), false);
///  done->wait();   // returns when run; rethrows its exception; TaskDroppedError if dropped
/// ```
///
/// The waiter is released in every case: the task ran, threw, or was destroyed without running.
/// Thread-safe: execute() runs on one thread; completion() may be called from any thread.
class PLEXA_EXPORT BlockingTask : public Task {
public:
    class Completion;

    /// Wraps `task`; the completion is not yet done.
    explicit BlockingTask(std::shared_ptr<Task> task);
    /// If execute() never ran, completes the waiter as dropped (TaskDroppedError).
    ~BlockingTask() override;

    /// Runs the wrapped task and completes the waiter in every case. An exception of the
    /// wrapped task leaves execute() unchanged after being kept for the waiter.
    void execute() override;
    /// "BT-" followed by the wrapped task's name.
    std::string getName() override;

    /// The shared state the enqueuer waits on; outlives the task.
    std::shared_ptr<Completion> completion() const;

private:
    std::shared_ptr<Completion> completion_;
    std::shared_ptr<Task> task_;
    bool executed_ = false;
};

/// The outcome of a BlockingTask as its enqueuer sees it. Thread-safe: any number of threads
/// may wait, before or after the task completes.
class PLEXA_EXPORT BlockingTask::Completion {
public:
    Completion();
    ~Completion();
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    /// Blocks until the task has run, threw, or was dropped. Returns normally when it ran;
    /// rethrows the wrapped task's exception when it threw; throws TaskDroppedError when dropped.
    void wait();
    /// As wait(), giving up after timeoutMs milliseconds (negative: no limit): false when the
    /// task has not completed by then; otherwise true or the exception of wait().
    bool wait(int timeoutMs);
    /// True once the task has run, thrown or been dropped.
    bool isDone() const;

private:
    friend class BlockingTask;
    struct State;

    void complete(std::exception_ptr error, bool dropped, std::string name);
    void deliver() const;

    std::unique_ptr<State> state_;
};

}  // namespace plexa
