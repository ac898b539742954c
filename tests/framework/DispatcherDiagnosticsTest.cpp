// Tests of the services dispatcher's diagnostics: the snapshot figures, stall events told to
// observers once per stalled task, and the opt-in stall monitor. Time is moved by hand.
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BlockedDispatcherThread.h"
#include "HangGuard.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "framework/ServicesDispatcher.h"
#include "framework/StallMonitor.h"

using namespace PlexaUnified;
using namespace std::chrono_literals;
using plexatest::BlockedDispatcherThread;
using plexatest::kHangGuard;

namespace {

// Records every event with the name of the thread that told it; can call back into the
// dispatcher from inside onStall() to show that no dispatcher lock is held there.
class RecordingObserver : public StallObserver {
public:
    // The pointer is not owned, so the dispatcher has to live for as long as it can call
    // onStall(). Null means the observer only records.
    explicit RecordingObserver(ServicesDispatcher* reenter = nullptr) : reenter_(reenter) {}

    void onStall(const StallEvent& event) override {
        // Linux limits a thread name to 15 characters and the terminator, so 16 bytes hold any
        // name.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        // These calls come before mutex_ is taken, so the dispatcher is never entered with the
        // observer's own lock held.
        if (reenter_ != nullptr) {
            (void)reenter_->snapshot();
            // The stall is still going on here, so this enqueue meets it again; were the task not
            // already marked as told, onStall() would call itself without end.
            reenter_->enqueue([] {}, "from-observer");
        }
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        threads_.emplace_back(name);
        // A promise can be set only once, and a second set_value() would throw. The size check
        // runs under mutex_, so just one call sees the value 1.
        if (events_.size() == 1)
            first_.set_value();
    }
    // The wait leaves the future's state in place; on expiry it answers false, which fails the
    // calling test.
    bool waitForFirst() { return firstFuture_.wait_for(kHangGuard) == std::future_status::ready; }
    std::vector<StallEvent> events() {
        // The copy is made under the lock, so a later onStall() on another thread cannot change
        // what the caller is reading.
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::vector<std::string> threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    ServicesDispatcher* reenter_;
    std::mutex mutex_;
    std::vector<StallEvent> events_;
    std::vector<std::string> threads_;
    std::promise<void> first_;
    // This initialiser uses first_, so it must stay declared after it: members are initialised in
    // order of declaration.
    std::future<void> firstFuture_ = first_.get_future();
};

class ThrowingObserver : public StallObserver {
public:
    // An int is thrown, so a handler for std::exception alone would let it through.
    void onStall(const StallEvent&) override { throw 7; }
};

TEST(DispatcherDiagnostics, SnapshotCountsTasksAndKeepsTheLongestUntilRead) {
    plexatest::ManualClock clock;
    ServicesDispatcher dispatcher;
    dispatcher.enqueue([] {}, "first");
    clock.advance(40ms);
    dispatcher.enqueue([] {}, "second");

    DispatcherSnapshot before = dispatcher.snapshot();
    EXPECT_EQ(before.queueLength, 2);
    // The age is that of the first task, queued 40 ms ago; the second was queued just now.
    EXPECT_EQ(before.oldestTaskAgeMs, 40);
    EXPECT_EQ(before.tasksRun, 0u);
    EXPECT_FALSE(before.taskRunning);

    dispatcher.enqueue([&clock] { clock.advance(30ms); }, "slow");
    dispatcher.enqueue([&clock] { clock.advance(5ms); }, "quick");
    dispatcher.enqueue([] { throw 1; }, "thrower");
    // The tasks run in order and the thrower is the last of five, so the queue is empty although
    // the pump ends with an exception.
    EXPECT_THROW(dispatcher.pumpAll(), int);

    DispatcherSnapshot after = dispatcher.snapshot();
    EXPECT_EQ(after.queueLength, 0);
    EXPECT_EQ(after.oldestTaskAgeMs, 0);
    EXPECT_EQ(after.tasksRun, 4u);  // the task that threw does not count
    EXPECT_EQ(after.longestTaskName, "slow");
    EXPECT_EQ(after.longestTaskMs, 30);
    EXPECT_EQ(after.stallCount, 0u);

    // The longest task is "since the previous snapshot".
    DispatcherSnapshot again = dispatcher.snapshot();
    // Reading the snapshot clears the longest task, while tasksRun goes on adding up.
    EXPECT_EQ(again.longestTaskName, "");
    EXPECT_EQ(again.longestTaskMs, 0);
    EXPECT_EQ(again.tasksRun, 4u);
}

TEST(DispatcherDiagnostics, SnapshotShowsTheRunningTask) {
    plexatest::ManualClock clock;
    ServicesDispatcher dispatcher;
    BlockedDispatcherThread blocked(dispatcher);
    // The clock may move only once the task is running, or the 1234 ms would not count as its
    // running time.
    ASSERT_TRUE(blocked.running());
    clock.advance(1234ms);
    DispatcherSnapshot now = dispatcher.snapshot();
    EXPECT_TRUE(now.taskRunning);
    EXPECT_EQ(now.runningTaskName, "blocker");
    EXPECT_EQ(now.runningForMs, 1234);
    ASSERT_TRUE(blocked.release());
    EXPECT_FALSE(dispatcher.snapshot().taskRunning);
}

TEST(DispatcherDiagnostics, EnqueueTellsObserversOncePerStalledTaskWithNoLockHeld) {
    plexatest::ManualClock clock;
    plexatest::LogCapture log;
    ServicesDispatcher dispatcher;
    auto observer = std::make_shared<RecordingObserver>(&dispatcher);
    auto gone = std::make_shared<RecordingObserver>();
    auto thrower = std::make_shared<ThrowingObserver>();
    // The thrower is added first, so an exception that ended the round of calls would leave the
    // recording observer untold.
    dispatcher.addStallObserver(thrower);
    dispatcher.addStallObserver(gone);
    dispatcher.addStallObserver(observer);
    gone.reset();  // an observer that is gone is skipped

    BlockedDispatcherThread blocked(dispatcher);
    ASSERT_TRUE(blocked.running());
    clock.advance(2000ms);  // exactly the guard: not a stall
    dispatcher.enqueue([] {}, "t");
    EXPECT_TRUE(observer->events().empty());

    clock.advance(1ms);
    dispatcher.enqueue([] {}, "t");  // a throwing observer does not reach this caller
    clock.advance(500ms);
    dispatcher.enqueue([] {}, "t");
    // It is still the same stalled task, so this adds no event, and no log entry either: the three
    // counted below come from the enqueue at 2001 ms, the observer's own enqueue and the one at
    // 2501 ms.
    dispatcher.reportStalls();

    auto events = observer->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].taskName, "blocker");
    EXPECT_EQ(events[0].runningForMs, 2001);
    // The two tasks are the "t" queued at 2000 ms and the one whose enqueue found the stall; the
    // observer's own task was queued before the event was stored but after its figures were taken.
    EXPECT_EQ(events[0].queueLength, 2);
    EXPECT_EQ(dispatcher.snapshot().stallCount, 1u);
    // The watchdog's own entries are unchanged: one per enqueue while the stall lasts (the
    // observer's own enqueue included).
    EXPECT_EQ(log.countContaining("Task 'blocker' has been running for"), 3u);
    ASSERT_TRUE(blocked.release());
}

TEST(DispatcherDiagnostics, RemovedObserverIsNotTold) {
    plexatest::ManualClock clock;
    ServicesDispatcher dispatcher;
    auto observer = std::make_shared<RecordingObserver>();
    dispatcher.addStallObserver(observer);
    dispatcher.removeStallObserver(observer);
    BlockedDispatcherThread blocked(dispatcher);
    ASSERT_TRUE(blocked.running());
    clock.advance(3s);
    // 3000 ms is past the guard of 2000, so a stall is found and counted even though the only
    // observer has been removed.
    dispatcher.reportStalls();
    EXPECT_TRUE(observer->events().empty());
    EXPECT_EQ(dispatcher.snapshot().stallCount, 1u);  // counted with or without observers
    ASSERT_TRUE(blocked.release());
}

TEST(DispatcherDiagnostics, EachStalledTaskIsReportedAgain) {
    plexatest::ManualClock clock;
    ServicesDispatcher dispatcher;
    auto observer = std::make_shared<RecordingObserver>();
    dispatcher.addStallObserver(observer);
    // Each round blocks the dispatcher with a new task, so the mark set for the first must not
    // silence the second. The two reports in a round give one event, two in all.
    for (int i = 0; i < 2; ++i) {
        BlockedDispatcherThread blocked(dispatcher);
        ASSERT_TRUE(blocked.running());
        clock.advance(2500ms);
        dispatcher.reportStalls();
        dispatcher.reportStalls();
        ASSERT_TRUE(blocked.release());
    }
    EXPECT_EQ(observer->events().size(), 2u);
    EXPECT_EQ(dispatcher.snapshot().stallCount, 2u);
}

TEST(DispatcherDiagnostics, MonitorFindsAStallWhileNothingIsEnqueued) {
    plexatest::ManualClock clock;
    plexatest::LogCapture log;
    auto dispatcher = std::make_shared<ServicesDispatcher>();
    auto observer = std::make_shared<RecordingObserver>();
    dispatcher->addStallObserver(observer);
    BlockedDispatcherThread blocked(*dispatcher);
    ASSERT_TRUE(blocked.running());
    clock.advance(2001ms);
    {
        // The monitor wakes in real time while the manual clock stands at 2001 ms, so it can meet
        // the same stall many times. The inner scope ends it before the events are counted, which
        // makes the count of one final.
        StallMonitor monitor(dispatcher, 1ms);
        ASSERT_TRUE(observer->waitForFirst());
    }
    ASSERT_EQ(observer->events().size(), 1u);
    EXPECT_EQ(observer->events()[0].taskName, "blocker");
    // The thread name shows that the event was told on the monitor's own thread, not by an enqueue
    // on the test thread.
    EXPECT_EQ(observer->threads()[0], "StallMonitor");
    EXPECT_EQ(log.countContaining("has been running for"), 0u);  // the monitor only tells
    ASSERT_TRUE(blocked.release());
}

TEST(DispatcherDiagnostics, MonitorOutlivingItsDispatcherStops) {
    auto dispatcher = std::make_shared<ServicesDispatcher>();
    // There is no expectation after this: the test passes when the monitor's destructor returns.
    StallMonitor monitor(dispatcher, 1ms);
    dispatcher.reset();  // the monitor's next wake-up finds it gone; destruction still joins
}

}  // namespace
