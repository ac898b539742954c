// Tests of plexa::Event in auto-reset and manual-reset mode.
#include "foundation/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <vector>

#include "Eventually.h"
#include "HangGuard.h"

namespace {

using plexatest::kHangGuard;

// Checks how set(), reset() and wait() work together in the two modes chosen by the constructor
// argument: with true, a successful wait uses up the signal; with false, the signal stays until
// reset(). The single-threaded tests read the state with wait(0), while the threaded ones start
// waits through std::async and bound them with kHangGuard. No waiter has to be blocked already
// when set() is called, since the signal is kept for a wait that begins later.
TEST(Event, AutoResetSetTwiceReleasesOneWait) {
    plexa::Event event(true);
    EXPECT_TRUE(event.set());
    EXPECT_TRUE(event.set());
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0));
}

TEST(Event, ManualResetReleasesEveryWaitUntilReset) {
    plexa::Event event(false);
    EXPECT_FALSE(event.wait(0));
    event.set();
    EXPECT_TRUE(event.wait());
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(10));
    event.reset();
    EXPECT_FALSE(event.wait(0));
}

TEST(Event, NegativeTimeOutReturnsFalseEvenWhenSignalled) {
    for (bool autoReset : {true, false}) {
        SCOPED_TRACE(autoReset);
        plexa::Event event(autoReset);
        event.set();
        EXPECT_FALSE(event.wait(-1));
        EXPECT_FALSE(event.wait(-100));
        EXPECT_TRUE(event.wait(0)) << "a negative wait must not consume the signal";
    }
}

TEST(Event, SetReleasesABlockedWait) {
    plexa::Event event(true);
    auto waiter = std::async(std::launch::async, [&] { return event.wait(); });
    auto timedWaiter = std::async(std::launch::async, [&] { return event.wait(20000); });
    event.set();
    // One set releases one of the two; the second set the other.
    auto first = std::async(std::launch::async, [&] {
        while (waiter.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               timedWaiter.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            std::this_thread::yield();
    });
    ASSERT_EQ(first.wait_for(kHangGuard), std::future_status::ready);
    // Sent only after one wait has finished: two sets with no wait between them release a single
    // wait, so an earlier second set could be lost and leave the other waiter blocked.
    event.set();
    ASSERT_EQ(waiter.wait_for(kHangGuard), std::future_status::ready);
    ASSERT_EQ(timedWaiter.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_TRUE(waiter.get());
    EXPECT_TRUE(timedWaiter.get());
}

TEST(Event, ManualResetSetReleasesAllBlockedWaits) {
    plexa::Event event(false);
    std::vector<std::future<bool>> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.push_back(std::async(std::launch::async, [&] { return event.wait(); }));
    // One set is enough for all four waits, whether or not they have begun, because nothing resets
    // the event afterwards.
    event.set();
    for (auto& w : waiters) {
        ASSERT_EQ(w.wait_for(kHangGuard), std::future_status::ready);
        EXPECT_TRUE(w.get());
    }
}

TEST(Event, TimedWaitRunsOut) {
    plexa::Event event(true);
    EXPECT_FALSE(event.wait(20));
}

}  // namespace
