// plexa::BlockingTask and its Completion.
#include "foundation/BlockingTask.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "foundation/Event.h"
#include "foundation/TaskDroppedError.h"

namespace plexa {

struct BlockingTask::Completion::State {
    Event event{true};  // auto-reset; passed on from waiter to waiter once done
    std::atomic<bool> done{false};
    // Written once before `done` is set, read only after it was seen set.
    std::exception_ptr error;
    bool dropped = false;
    std::string name;
};

BlockingTask::Completion::Completion() : state_(std::make_unique<State>()) {}

BlockingTask::Completion::~Completion() = default;

void BlockingTask::Completion::complete(std::exception_ptr error, bool dropped, std::string name) {
    if (state_->done.load(std::memory_order_acquire))
        return;
    state_->error = std::move(error);
    state_->dropped = dropped;
    state_->name = std::move(name);
    state_->done.store(true, std::memory_order_release);
    state_->event.set();
}

void BlockingTask::Completion::deliver() const {
    if (state_->dropped)
        throw TaskDroppedError(state_->name);
    if (state_->error)
        std::rethrow_exception(state_->error);
}

void BlockingTask::Completion::wait() {
    while (!state_->done.load(std::memory_order_acquire)) {
        // An event whose condition is unusable answers false at once: poll instead of spinning.
        if (!state_->event.wait())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state_->event.set();  // wake the next waiter, if any
    deliver();
}

bool BlockingTask::Completion::wait(int timeoutMs) {
    if (timeoutMs < 0) {
        wait();
        return true;
    }
    if (!state_->done.load(std::memory_order_acquire)) {
        // Woken or timed out alike, `done` below tells whether the task has run.
        [[maybe_unused]] const bool woken = state_->event.wait(timeoutMs);
    }
    if (!state_->done.load(std::memory_order_acquire))
        return false;
    state_->event.set();
    deliver();
    return true;
}

bool BlockingTask::Completion::isDone() const {
    return state_->done.load(std::memory_order_acquire);
}

BlockingTask::BlockingTask(std::shared_ptr<Task> task)
    : completion_(std::make_shared<Completion>()), task_(std::move(task)) {}

BlockingTask::~BlockingTask() {
    if (executed_)
        return;
    std::string name;
    try {
        name = getName();
    } catch (...) {
        name = "BT-";
    }
    completion_->complete(nullptr, true, std::move(name));
}

void BlockingTask::execute() {
    executed_ = true;
    try {
        if (task_)
            task_->execute();
    } catch (...) {
        completion_->complete(std::current_exception(), false, {});
        throw;
    }
    completion_->complete(nullptr, false, {});
}

std::string BlockingTask::getName() {
    return "BT-" + (task_ ? task_->getName() : std::string());
}

std::shared_ptr<BlockingTask::Completion> BlockingTask::completion() const {
    return completion_;
}

}  // namespace plexa
