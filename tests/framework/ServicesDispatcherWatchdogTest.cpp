// Tests of the services dispatcher's watchdog: the log entries that tell of a
// busy dispatcher thread, checked on every enqueue. Time is moved by hand,
// never slept.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "BlockedDispatcherThread.h"
#include "HangGuard.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "framework/ServicesDispatcher.h"

using namespace PlexaUnified;
using namespace std::chrono_literals;

namespace {

using plexatest::BlockedDispatcherThread;
using plexatest::kHangGuard;
// Passed to log.entries so that the level checks look at this logger's entries and not at the
// whole capture.
const std::string kLogger = "services-dispatcher";

// Builds the full text with the size in it, so a count of 1 proves both the wording and the number
// reported.
std::string sizeMessage(int size) {
    return "Task queue has reached the size of [" + std::to_string(size) +
           "]. No tasks have been run yet";
}

TEST(ServicesDispatcherWatchdog, QueuePastGuardSizeBeforeAnyTaskRan) {
    plexatest::LogCapture log;
    ServicesDispatcher dispatcher;
    // Five tasks bring the queue to the guard size but not past it, so nothing is logged yet. The
    // comparison is strict.
    for (int i = 0; i < 5; ++i)
        dispatcher.enqueue([] {}, "t");
    EXPECT_EQ(log.countContaining("Task queue has reached the size of"), 0u);
    dispatcher.enqueue([] {}, "t");
    // The size is taken with the new task already in the queue: the sixth enqueue reports 6, the
    // seventh 7.
    EXPECT_EQ(log.count(sizeMessage(6)), 1u);
    dispatcher.enqueue([] {}, "t");
    EXPECT_EQ(log.count(sizeMessage(7)), 1u);
    for (const auto& entry : log.entries(kLogger)) {
        EXPECT_EQ(entry.level, PLEXA_LOG_LEVEL_INFO);
        EXPECT_EQ(entry.function, "PlexaUnified::ServicesDispatcher::warnOnDispatcherThreadBusy");
    }

    // Once a task has been taken, this message is not given again.
    dispatcher.pumpNext();
    // Drops the entries for sizes 6 and 7, so the zero below speaks only for the next enqueue.
    // That enqueue brings the queue from 6 back to 7, still past the guard, so the silence comes
    // from a task having been taken and not from a short queue.
    log.clear();
    dispatcher.enqueue([] {}, "t");
    EXPECT_EQ(log.countContaining("Task queue has reached the size of"), 0u);
}

TEST(ServicesDispatcherWatchdog, TaskRunningPastTheGuardWarnsOnEveryEnqueue) {
    plexatest::ManualClock clock;
    plexatest::LogCapture log;
    ServicesDispatcher dispatcher;
    // Holds a task named 'blocker' in execution on another thread while this one enqueues. The
    // manual clock must exist before it, since the exact times below count from the blocker's
    // start. Being declared after the dispatcher, it is also destroyed before it.
    BlockedDispatcherThread blocked(dispatcher);
    ASSERT_TRUE(blocked.running());

    clock.advance(2000ms);  // exactly the guard: no warning
    dispatcher.enqueue([] {}, "t");
    EXPECT_EQ(log.countContaining("has been running for"), 0u);

    clock.advance(1ms);
    // The blocker has now run 2000 + 1 = 2001 ms, one past the guard. The queue size in the
    // message is 2, the tasks of the two enqueues; the running blocker is not counted.
    dispatcher.enqueue([] {}, "t");
    EXPECT_EQ(log.count("Task 'blocker' has been running for [2001] milliseconds "
                        "exceeding the "
                        "guard execution time of [2000] milliseconds. Current "
                        "queue size is [2] "
                        "task"),
              1u);
    dispatcher.clear();  // the queue size plays no part
    // 2001 + 999 = 3000 ms. The start time of the running task survives clear(), while the queue
    // holds only the task enqueued next, hence size 1.
    clock.advance(999ms);
    dispatcher.enqueue([] {}, "t");
    EXPECT_EQ(log.count("Task 'blocker' has been running for [3000] milliseconds "
                        "exceeding the "
                        "guard execution time of [2000] milliseconds. Current "
                        "queue size is [1] "
                        "task"),
              1u);
    for (const auto& entry : log.entries(kLogger)) {
        // Only the running-time entries are held to the warning level; an entry with another text
        // may have its own.
        if (entry.message.find("has been running for") != std::string::npos) {
            EXPECT_EQ(entry.level, PLEXA_LOG_LEVEL_WARNING);
        }
    }
    ASSERT_TRUE(blocked.release());
}

TEST(ServicesDispatcherWatchdog, ThrowingTaskStillCountsAsRunning) {
    plexatest::ManualClock clock;
    plexatest::LogCapture log;
    ServicesDispatcher dispatcher;
    // The exception leaves pumpAll before the task is marked as completed, so the watchdog goes on
    // measuring from its start and names it 2001 ms later.
    dispatcher.enqueue([] { throw 42; }, "thrower");
    EXPECT_THROW(dispatcher.pumpAll(), int);
    clock.advance(2001ms);
    dispatcher.enqueue([] {}, "t");
    EXPECT_EQ(log.countContaining("Task 'thrower' has been running for [2001] milliseconds"), 1u);
}

// The two times have different origins: ageMs runs from the enqueue of the first task still
// queued, completedAgoMs from the end of the last task that ran.
std::string waitingMessage(int ageMs, int size, int completedAgoMs) {
    return "The first task on the queue has been waiting for [" + std::to_string(ageMs) +
           "] milliseconds exceeding the guard queued time of [2000] "
           "milliseconds. Queue size "
           "reached [" +
           std::to_string(size) +
           "] task exceeding the guard size of [5] tasks. The last executed task "
           "was completed [" +
           std::to_string(completedAgoMs) + "] milliseconds ago";
}

TEST(ServicesDispatcherWatchdog, FirstTaskWaitingPastTheGuardWithQueuePastGuardSize) {
    plexatest::ManualClock clock;
    plexatest::LogCapture log;
    ServicesDispatcher dispatcher;
    dispatcher.enqueue([] {}, "first");
    dispatcher.pumpAll();  // one task has run to completion

    // Sets the two times in the message apart: after the next 2001 ms, t1 has waited 2001 ms, but
    // the last completion lies 100 + 2001 = 2101 ms back.
    clock.advance(100ms);
    dispatcher.enqueue([] {}, "t1");
    clock.advance(2001ms);
    for (int i = 2; i <= 5; ++i)
        dispatcher.enqueue([] {}, "t");  // 5 queued: no warning
    EXPECT_EQ(log.countContaining("The first task on the queue"), 0u);
    // The sixth queued task passes the size guard while t1 is already past the time guard; both
    // are needed for the warning.
    dispatcher.enqueue([] {}, "t6");
    EXPECT_EQ(log.count(waitingMessage(2001, 6, 2101)), 1u);
    clock.advance(10ms);
    dispatcher.enqueue([] {}, "t7");
    EXPECT_EQ(log.count(waitingMessage(2011, 7, 2111)), 1u);
    for (const auto& entry : log.entries(kLogger)) {
        EXPECT_EQ(entry.level, PLEXA_LOG_LEVEL_WARNING);
    }
}

TEST(ServicesDispatcherWatchdog, NoWaitingWarningAtExactlyTheGuards) {
    struct Row {
        const char* what;
        int ageMs;
        // Counts every task queued after the pump, t1 included, which is why the loop below starts
        // at 2.
        int tasks;
    };
    const Row rows[] = {
        {"waited exactly 2000 ms", 2000, 8},
        {"exactly 5 queued, first waited 10 s", 10'000, 5},
        {"waited 2001 ms, 6 queued (control)", 2001, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        plexatest::ManualClock clock;
        plexatest::LogCapture log;
        ServicesDispatcher dispatcher;
        dispatcher.enqueue([] {}, "first");
        dispatcher.pumpAll();
        dispatcher.enqueue([] {}, "t1");
        // Time moves between t1 and the other tasks, so t1 alone has the row's age when they are
        // enqueued.
        clock.advance(std::chrono::milliseconds(row.ageMs));
        for (int i = 2; i <= row.tasks; ++i)
            dispatcher.enqueue([] {}, "t");
        // Both limits are strict: 2000 ms with 8 tasks fails the first test, 5 tasks after 10 s
        // fails the second. The control row passes both, which shows that the setup can produce
        // the warning at all.
        const bool expected = row.ageMs > 2000 && row.tasks > 5;
        EXPECT_EQ(log.countContaining("The first task on the queue") > 0, expected);
    }
}

TEST(ServicesDispatcherWatchdog, OldTaskQueuedBehindAnEmptiedQueueStillWarns) {
    // The queue was last seen empty long ago, but its first task is young: no
    // warning; once that task has waited past the guard, the warning comes.
    plexatest::ManualClock clock;
    plexatest::LogCapture log;
    ServicesDispatcher dispatcher;
    dispatcher.enqueue([] {}, "first");
    dispatcher.pumpAll();
    clock.advance(5000ms);
    // Six tasks pass the size guard, but the first of them has waited 0 ms; the 5000 ms before it
    // was queued do not count.
    for (int i = 0; i < 6; ++i)
        dispatcher.enqueue([] {}, "t");
    EXPECT_EQ(log.countContaining("The first task on the queue"), 0u);
    clock.advance(2001ms);
    dispatcher.enqueue([] {}, "t");
    // The task's age is 2001 ms, while the last completion is 5000 + 2001 = 7001 ms ago.
    EXPECT_EQ(log.count(waitingMessage(2001, 7, 7001)), 1u);
}

}  // namespace
