// FunctorTask: a task calling a member function with a stored argument.
#include "framework/internal/FunctorTask.h"

#include <gtest/gtest.h>

namespace {

struct Recorder {
    void take(std::shared_ptr<int> value) { seen.push_back(*value); }
    std::vector<int> seen;
};

TEST(FunctorTask, ExecuteCallsTheMemberWithTheStoredArgumentEachTime) {
    auto recorder = std::make_shared<Recorder>();
    PlexaUnified::FunctorTask<std::shared_ptr<int>, Recorder> task(
        recorder, &Recorder::take, std::make_shared<int>(5), "Recorder::take");
    task.execute();
    task.execute();
    EXPECT_EQ(recorder->seen, (std::vector<int>{5, 5}));
    EXPECT_EQ(task.getName(), "Recorder::take");
}

TEST(FunctorTask, KeepsItsObjectAliveUntilDropped) {
    auto recorder = std::make_shared<Recorder>();
    std::weak_ptr<Recorder> watch = recorder;
    auto task = std::make_shared<PlexaUnified::FunctorTask<std::shared_ptr<int>, Recorder>>(
        std::move(recorder), &Recorder::take, std::make_shared<int>(1), "t");
    EXPECT_FALSE(watch.expired());
    task.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
