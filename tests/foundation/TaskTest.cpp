// Tests of plexa::Task naming, TovikCoreUtils::FunctionTask and plexa::BlockingTask.
#include "foundation/Task.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "HangGuard.h"
#include "foundation/BlockingTask.h"
#include "foundation/FunctionTask.h"
#include "foundation/TaskDroppedError.h"

namespace taskspace {

// Checks how tasks are named, how FunctionTask runs its function and how BlockingTask reports its
// end to other threads. The small task types sit in a named namespace so that their default names
// are predictable. In the blocking tests a waiter holds only the object from completion(), which
// is fetched before the task is run or dropped. Running the task releases the waiter normally or
// with the function's exception; destroying the task unrun releases it with TaskDroppedError.
class PlainTask : public plexa::Task {
public:
    void execute() override {}
};

// A task whose type prefix is its namespace: the default name drops it.
class PrefixedTask : public plexa::Task {
public:
    // Set in the constructor, so it is in place before getName() is called:
    // "taskspace::PrefixedTask" becomes "PrefixedTask".
    PrefixedTask() { typePrefix = "taskspace::"; }
    void execute() override {}
};

template <typename T>
class TemplateTask : public plexa::Task {
public:
    void execute() override {}
};

}  // namespace taskspace

namespace {

using plexatest::kHangGuard;

std::shared_ptr<plexa::Task> functionTask(std::function<void()> f, const std::string& name) {
    return std::make_shared<TovikCoreUtils::FunctionTask>(std::move(f), name);
}

TEST(Task, DefaultNameIsTheDemangledDynamicTypeWithoutThePrefix) {
    std::shared_ptr<plexa::Task> plain = std::make_shared<taskspace::PlainTask>();
    EXPECT_EQ(plain->getName(), "taskspace::PlainTask");
    EXPECT_EQ(plain->queuedTime, 0);
    EXPECT_EQ(std::make_shared<taskspace::PrefixedTask>()->getName(), "PrefixedTask");
    EXPECT_EQ(std::make_shared<taskspace::TemplateTask<int>>()->getName(),
              "taskspace::TemplateTask<int>");
}

TEST(FunctionTask, RunsItsFunctionUnderItsName) {
    int calls = 0;
    auto task = functionTask([&] { ++calls; }, "load");
    EXPECT_EQ(task->getName(), "load");
    task->execute();
    task->execute();
    EXPECT_EQ(calls, 2);
}

TEST(FunctionTask, EmptyFunctionThrowsBadFunctionCall) {
    // nullptr turns into an empty std::function. Building the task with it is accepted, and the
    // error comes only when execute() calls it.
    auto task = functionTask(nullptr, "empty");
    EXPECT_THROW(task->execute(), std::bad_function_call);
}

TEST(BlockingTask, IsNamedAfterTheWrappedTask) {
    plexa::BlockingTask blocking(functionTask([] {}, "load"));
    EXPECT_EQ(blocking.getName(), "BT-load");
    plexa::BlockingTask aroundPlain(std::make_shared<taskspace::PlainTask>());
    EXPECT_EQ(aroundPlain.getName(), "BT-taskspace::PlainTask");
}

TEST(BlockingTask, WaiterOnAnotherThreadReturnsAfterExecute) {
    bool ran = false;
    auto task = std::make_shared<plexa::BlockingTask>(functionTask([&] { ran = true; }, "load"));
    // Must be fetched before the task is moved into the runner's lambda, which leaves `task` null
    // here.
    auto completion = task->completion();
    EXPECT_FALSE(completion->isDone());
    auto waiter = std::async(std::launch::async, [completion] { completion->wait(); });
    std::thread runner([task = std::move(task)]() mutable {
        task->execute();
        // Drops the last reference on the runner thread, so the later calls on `completion` show
        // that it works without the task.
        task.reset();
    });
    ASSERT_EQ(waiter.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_NO_THROW(waiter.get());
    // `ran` is a plain bool written on the runner thread; join() orders that write before the read
    // below.
    runner.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(completion->isDone());
    EXPECT_NO_THROW(completion->wait());  // later waits return at once
}

TEST(BlockingTask, ExceptionLeavesExecuteAndReachesEveryWaiter) {
    auto task = std::make_shared<plexa::BlockingTask>(
        functionTask([] { throw std::runtime_error("service failed"); }, "load"));
    auto completion = task->completion();
    std::vector<std::future<std::string>> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.push_back(std::async(std::launch::async, [completion]() -> std::string {
            try {
                completion->wait();
                return "returned";
            } catch (const std::runtime_error& e) {
                return e.what();
            }
        }));
    }
    // The exception goes to the caller of execute() and is also kept for the completion, so a
    // waiter that reaches wait() only after this line still receives it.
    EXPECT_THROW(task->execute(), std::runtime_error);
    for (auto& w : waiters) {
        ASSERT_EQ(w.wait_for(kHangGuard), std::future_status::ready);
        EXPECT_EQ(w.get(), "service failed");
    }
}

TEST(BlockingTask, DroppedTaskReleasesItsWaiterWithTaskDroppedError) {
    bool ran = false;
    auto task = std::make_shared<plexa::BlockingTask>(functionTask([&] { ran = true; }, "load"));
    auto completion = task->completion();
    // Captures the completion alone: a captured `task` would be another owner, and the reset below
    // would no longer destroy the task.
    auto waiter = std::async(std::launch::async, [completion]() -> std::string {
        try {
            completion->wait();
            return "returned";
        } catch (const plexa::TaskDroppedError& e) {
            return e.what();
        }
    });
    task.reset();  // the last owner lets go without running it, as a queue's clear() does
    ASSERT_EQ(waiter.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(waiter.get(), "Task 'BT-load' was dropped before it ran");
    EXPECT_FALSE(ran);
    EXPECT_TRUE(completion->isDone());
}

TEST(BlockingTask, TimedWaitOnCompletion) {
    auto task = std::make_shared<plexa::BlockingTask>(functionTask([] {}, "load"));
    auto completion = task->completion();
    EXPECT_FALSE(completion->wait(0));
    EXPECT_FALSE(completion->wait(10));
    task->execute();
    EXPECT_TRUE(completion->wait(0));
    // Once the task is done, a negative time-out still gives true, unlike Event::wait(), which
    // returns false for negative values even when signalled.
    EXPECT_TRUE(completion->wait(-1));
}

TEST(TaskDroppedError, NamesTheTask) {
    const plexa::TaskDroppedError error("BT-x");
    EXPECT_STREQ(error.what(), "Task 'BT-x' was dropped before it ran");
    // Read through the base class, since a handler for std::runtime_error must see the same text.
    const std::runtime_error& base = error;
    EXPECT_STREQ(base.what(), "Task 'BT-x' was dropped before it ran");
}

}  // namespace
