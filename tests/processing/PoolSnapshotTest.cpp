// Tests of the pool's diagnostics snapshot, read through a background TaskDispatcher while its
// threads are held at a gate.
#include <gtest/gtest.h>

#include <memory>

#include "ThreadPoolTestSupport.h"
#include "common/processing/TaskDispatcher.h"

using namespace pooltest;
using PlexaUnified::Processing::TaskDispatcher;

namespace {

TEST(PoolSnapshot, BusyThreadsWaitingTasksAndTasksRun) {
    TaskDispatcher background("Snapshot", 2, 1);
    auto gate = std::make_shared<Gate>();
    // Declared after the dispatcher, hence destroyed before it, also when a failed ASSERT leaves
    // the test early.
    OpenOnExit opener(gate);
    auto started = std::make_shared<Counter>();
    for (int i = 0; i < 2; ++i)
        background.enqueue(
            [gate, started] {
                started->add();
                (void)gate->pass();
            },
            "held");
    // Both threads must have taken a held task first; otherwise one could still be in the queue
    // and the counts below would vary.
    ASSERT_TRUE(started->waitFor(2));
    for (int i = 0; i < 3; ++i)
        background.enqueue([] {}, "waiting");
    background.enqueue([] { throw 1; }, "thrower");  // counted as run: it ended

    plexa::PoolSnapshot held = background.snapshot();
    EXPECT_EQ(held.threads, 2u);
    EXPECT_EQ(held.busy, 2u);
    // Three waiting tasks and the thrower; the two held ones have left the queue.
    EXPECT_EQ(held.queueLength, 4u);
    EXPECT_EQ(held.tasksRun, 0u);

    gate->open();
    // Two held, three waiting and one thrower make 6.
    EXPECT_TRUE(eventually([&] { return background.snapshot().tasksRun == 6; }));
    plexa::PoolSnapshot done = background.snapshot();
    EXPECT_EQ(done.queueLength, 0u);
    // Polled separately, as the last task may be counted before its thread stops being busy.
    EXPECT_TRUE(eventually([&] { return background.snapshot().busy == 0; }));
}

}  // namespace
