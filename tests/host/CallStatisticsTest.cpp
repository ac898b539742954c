// CallStatistics: counts per key, failures by kind, the bound, the order, concurrent recording.
#include "host/CallStatistics.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace PlexaUnified {
namespace {

using Kind = HostOutcomeKind;

TEST(CallStatistics, CountsCallsFailuresByKindAndLatencyPerKey) {
    CallStatistics statistics;
    // Latency goes in as nanoseconds and comes out as microseconds: 900'000 becomes the maximum of
    // 900.
    statistics.record("Contacts", "find", Kind::Success, 3'000);        // 3 us
    statistics.record("Contacts", "find", Kind::PluginThrew, 900'000);  // 900 us
    // A call refused with zero latency still enters the latency figures, so their count is 4 like
    // the number of calls.
    statistics.record("Contacts", "find", Kind::ParametersRejected, 0);
    statistics.record("Contacts", "find", Kind::PluginThrew, 1'000);
    statistics.record("Presence", "find", Kind::Success, 1'000);  // same member, other scope
    const auto figures = statistics.snapshot();
    ASSERT_EQ(figures.members.size(), 2u);
    // Contacts comes first because the snapshot puts the busiest key first, with 4 calls against
    // 1.
    const auto& find = figures.members[0];
    EXPECT_EQ(find.scope, "Contacts");
    EXPECT_EQ(find.member, "find");
    EXPECT_EQ(find.calls, 4u);
    EXPECT_EQ(find.failures, 3u);
    // Kinds that never occurred, and successes, are left out. The order is neither that of
    // recording, where PluginThrew came first, nor by count, since 1 stands before 2.
    const std::vector<std::pair<Kind, std::uint64_t>> byKind{{Kind::ParametersRejected, 1},
                                                             {Kind::PluginThrew, 2}};
    EXPECT_EQ(find.failuresByKind, byKind);
    EXPECT_EQ(find.latency.count, 4u);
    EXPECT_EQ(find.latency.maxMicros, 900u);
    EXPECT_EQ(figures.members[1].scope, "Presence");
    EXPECT_EQ(figures.members[1].failures, 0u);
    EXPECT_EQ(figures.unrecordedCalls, 0u);
}

TEST(CallStatistics, SnapshotIsBusiestFirstThenByNameAndHonoursTheLimit) {
    CallStatistics statistics;
    // The keys a and b tie with one call each, and b is recorded first, so a before b in the
    // result can come only from the comparison by name.
    const std::vector<std::pair<std::string, int>> calls{{"b", 1}, {"c", 3}, {"a", 1}, {"d", 2}};
    for (const auto& [member, count] : calls)
        for (int i = 0; i < count; ++i)
            statistics.record("S", member, Kind::Success, 10);
    std::vector<std::string> order;
    for (const auto& each : statistics.snapshot().members)
        order.push_back(each.member);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "d", "a", "b"}));
    EXPECT_EQ(statistics.snapshot(2).members.size(), 2u);
    // A limit of 0 means no members at all, not an unlimited snapshot.
    EXPECT_TRUE(statistics.snapshot(0).members.empty());
}

TEST(CallStatistics, AFullTableCountsNewKeysAsUnrecordedAndKeepsTheOldOnes) {
    CallStatistics statistics(3);
    for (const char* member : {"a", "b", "c"})
        statistics.record("S", member, Kind::Success, 10);
    // Each name is new, so each of the 100 calls finds the table full. They add to one common
    // counter and push out none of the three keys.
    for (int i = 0; i < 100; ++i)
        statistics.record("S", "invented" + std::to_string(i), Kind::MemberNotFound, 10);
    // Its second call also lifts a above b and c, so it is sure to be members[0] below.
    statistics.record("S", "a", Kind::Success, 10);  // a key already there still counts
    const auto figures = statistics.snapshot();
    ASSERT_EQ(figures.members.size(), 3u);
    EXPECT_EQ(figures.members[0].member, "a");
    EXPECT_EQ(figures.members[0].calls, 2u);
    EXPECT_EQ(figures.unrecordedCalls, 100u);
    // A capacity of 0 is raised to 1, so a table has room for at least one key.
    EXPECT_EQ(CallStatistics(0).capacity(), 1u);
}

TEST(CallStatistics, LongNamesAreCutAndCountUnderTheCutKey) {
    CallStatistics statistics;
    const std::string longName(300, 'x');
    // The member names differ only in their 301st character, which the cut removes. Both calls
    // thus fall on one key and its count becomes 2.
    statistics.record(longName, longName + "1", Kind::Success, 1);
    statistics.record(longName, longName + "2", Kind::Success, 1);  // same first 127 bytes
    const auto figures = statistics.snapshot();
    ASSERT_EQ(figures.members.size(), 1u);
    EXPECT_EQ(figures.members[0].scope.size(), CallStatistics::kMaxNameBytes);
    EXPECT_EQ(figures.members[0].member, std::string(CallStatistics::kMaxNameBytes, 'x'));
    EXPECT_EQ(figures.members[0].calls, 2u);
}

// Threads racing to claim the same new keys, and to read meanwhile, lose no call.
TEST(CallStatistics, ConcurrentRecordingOfNewKeysLosesNothing) {
    // Room for 64 keys against the 8 in use, so a missing call cannot be put down to a full table.
    CallStatistics statistics(64);
    constexpr int kThreads = 4;
    constexpr int kCalls = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&statistics] {
            // The remainder spreads each thread's 2000 calls evenly, 250 to a key, so the four
            // threads together give each key 1000. All threads begin with m0 and so compete to
            // create the same keys.
            for (int i = 0; i < kCalls; ++i)
                statistics.record("S", "m" + std::to_string(i % 8), Kind::Success, i);
        });
    }
    // The reader's figures are thrown away, since they depend on timing; it is there only to
    // overlap with the writers.
    threads.emplace_back([&statistics] {
        for (int i = 0; i < 50; ++i)
            (void)statistics.snapshot();
    });
    // The totals are exact only once every writer has ended, so all threads are joined before the
    // final snapshot.
    for (auto& thread : threads)
        thread.join();
    const auto figures = statistics.snapshot();
    ASSERT_EQ(figures.members.size(), 8u);
    for (const auto& each : figures.members)
        EXPECT_EQ(each.calls, static_cast<std::uint64_t>(kThreads * kCalls / 8)) << each.member;
}

}  // namespace
}  // namespace PlexaUnified
