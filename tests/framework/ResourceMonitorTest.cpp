// ResourceMonitor: the ledger of resources in use, its clamping and its thread-safety.
#include "framework/ResourceMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ManualClock.h"
#include "framework/UnifiedFactory.h"

namespace {

using PlexaUnified::ResourceMonitor;

TEST(ResourceMonitor, TracksAmountInUsePeakAndAcquisitions) {
    // The ledger does its counting without a factory, so a null one is enough for these tests.
    ResourceMonitor monitor(nullptr);
    EXPECT_EQ(monitor.acquire("connections"), 1);
    EXPECT_EQ(monitor.acquire("connections", 4), 5);
    EXPECT_EQ(monitor.release("connections", 2), 3);
    EXPECT_EQ(monitor.acquire("connections"), 4);

    // The amount runs 1, 5, 3, 4. The peak keeps the 5, acquisitions counts the three acquire
    // calls and not their six units, and the change count adds the one release to make 4.
    EXPECT_EQ(monitor.getInUse("connections"), 4);
    EXPECT_EQ(monitor.getPeak("connections"), 5);
    EXPECT_EQ(monitor.getAcquisitions("connections"), 3);
    EXPECT_EQ(monitor.getChangeCount(), 4);
}

TEST(ResourceMonitor, ReleaseNeverDropsBelowZeroAndNonPositiveAmountsRecordNothing) {
    ResourceMonitor monitor(nullptr);
    monitor.acquire("files", 2);
    // Releasing 5 of 2 stops at 0 instead of going to -3, and the peak of 2 is left alone.
    EXPECT_EQ(monitor.release("files", 5), 0);
    EXPECT_EQ(monitor.getPeak("files"), 2);

    // From here on the amounts are zero or negative. Such calls return the current amount but
    // leave the counters untouched, and they do not enter a new name such as "unseen" in the
    // ledger.
    const auto changes = monitor.getChangeCount();
    EXPECT_EQ(monitor.acquire("files", 0), 0);
    EXPECT_EQ(monitor.acquire("files", -3), 0);
    EXPECT_EQ(monitor.release("files", -1), 0);
    EXPECT_EQ(monitor.acquire("unseen", 0), 0);
    EXPECT_EQ(monitor.getChangeCount(), changes);
    EXPECT_EQ(monitor.getAcquisitions("files"), 1);
    EXPECT_EQ(monitor.getResourceNames(), std::vector<std::string>{"files"});
}

TEST(ResourceMonitor, UnknownResourcesReadAsZero) {
    ResourceMonitor monitor(nullptr);
    EXPECT_EQ(monitor.getInUse("x"), 0);
    EXPECT_EQ(monitor.getPeak("x"), 0);
    EXPECT_EQ(monitor.getAcquisitions("x"), 0);
    EXPECT_EQ(monitor.getLastChangeTime("x"), 0);
    EXPECT_EQ(monitor.getChangeCount(), 0);
    // The reads above must not create entries, so the list of names is still empty.
    EXPECT_TRUE(monitor.getResourceNames().empty());
}

TEST(ResourceMonitor, StampsEachChangeWithTheSteadyClock) {
    plexatest::ManualClock clock;
    ResourceMonitor monitor(nullptr);
    monitor.acquire("b");
    const auto first = clock.now();
    clock.advance(std::chrono::milliseconds(5));
    monitor.acquire("a");
    // The release stamps "b" again, so both resources carry the advanced time although "b" was
    // acquired before the clock moved.
    monitor.release("b");

    EXPECT_EQ(monitor.getLastChangeTime("a"), clock.now());
    EXPECT_EQ(monitor.getLastChangeTime("b"), clock.now());
    EXPECT_NE(first, clock.now());
    // Names come back sorted, not in the order of first use.
    EXPECT_EQ(monitor.getResourceNames(), (std::vector<std::string>{"a", "b"}));
}

TEST(ResourceMonitor, ConcurrentChangesAreAllCounted) {
    ResourceMonitor monitor(nullptr);
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    {
        // The jthreads join when the vector is destroyed at the end of this block, so the totals
        // are read only after every round is done.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kRounds; ++i) {
                    monitor.acquire("buffers", 2);
                    monitor.release("buffers");
                    (void)monitor.getInUse("buffers");
                }
            });
    }
    // Each round takes 2 and gives back 1, a net gain of 1, so 4 threads of 500 rounds leave 2000
    // in use. Two changes a round make 4000. A thread releases only after its own acquire, so
    // clamping at zero does not disturb the sum.
    EXPECT_EQ(monitor.getInUse("buffers"), kThreads * kRounds);
    EXPECT_EQ(monitor.getAcquisitions("buffers"), kThreads * kRounds);
    EXPECT_EQ(monitor.getChangeCount(), 2 * kThreads * kRounds);
}

TEST(ResourceMonitor, KeepsItsFactoryAlive) {
    auto factory = std::make_shared<PlexaUnified::UnifiedFactory>();
    std::weak_ptr<PlexaUnified::UnifiedFactory> watch = factory;
    auto monitor = std::make_unique<ResourceMonitor>(factory);
    factory.reset();
    EXPECT_FALSE(watch.expired());
    // The pointer from lock() is a temporary that ends with this statement. The monitor therefore
    // holds the last share again, and resetting it destroys the factory.
    EXPECT_EQ(monitor->getFactory(), watch.lock());
    monitor.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
