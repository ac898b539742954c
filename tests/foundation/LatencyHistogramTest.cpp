// Tests of the latency histogram: bucket edges, figures, quantile estimates and concurrent
// recording without lost counts.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/LatencyHistogram.h"

using plexa::LatencyHistogram;

namespace {

// Each bucket covers a doubling range, so a value's bucket is the position of its highest set bit:
// 1023 gives 9 and 1024 gives 10. Zero has no set bit and shares bucket 0 with 1, and the largest
// 64-bit value shares bucket 27 with 2^27.
TEST(LatencyHistogram, BucketEdges) {
    struct Case {
        std::uint64_t micros;
        std::size_t bucket;
    };
    const Case cases[] = {{0, 0},
                          {1, 0},
                          {2, 1},
                          {3, 1},
                          {4, 2},
                          {1023, 9},
                          {1024, 10},
                          {std::uint64_t{1} << 27, 27},
                          {~std::uint64_t{0}, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.micros);
        EXPECT_EQ(LatencyHistogram::bucketOf(c.micros), c.bucket);
    }
}

TEST(LatencyHistogram, FiguresAndQuantiles) {
    LatencyHistogram histogram;
    // With nothing recorded there is no event to rank, and the answer is 0.
    EXPECT_EQ(histogram.read().percentileMicros(0.5), 0u);
    for (int i = 0; i < 98; ++i)
        histogram.record(10'000);  // 10 us: bucket 3, [8, 16)
    histogram.record(5'000'000);   // 5 ms
    histogram.record(-5);          // counts as 0
    const auto figures = histogram.read();
    EXPECT_EQ(figures.count, 100u);
    EXPECT_EQ(figures.maxMicros, 5000u);
    // 98 events of 10 us and one of 5000 us make 5980; the negative one adds nothing to the sum
    // but still brings the count to 100.
    EXPECT_EQ(figures.totalMicros, 98u * 10 + 5000);
    // Integer division: 5980 / 100 gives 59.
    EXPECT_EQ(figures.meanMicros(), (98u * 10 + 5000) / 100);
    // The 50th of 100 events lies in [8, 16), and the estimate is the bucket's upper edge, not the
    // 10 us recorded.
    EXPECT_EQ(figures.percentileMicros(0.5), 16u);
    // 5000 us falls in [4096, 8192), so the estimate may lie above maxMicros.
    EXPECT_EQ(figures.percentileMicros(1.0), 8192u);
}

TEST(LatencyHistogram, AHighQuantileOfFewEventsIsNotRoundedDown) {
    LatencyHistogram histogram;
    for (int i = 0; i < 9; ++i)
        histogram.record(1'000);  // 1 us: bucket 0
    histogram.record(11'000);     // 11 us: bucket 3
    const auto figures = histogram.read();
    // 0.99 of 10 events is rank 9.9, taken as 10; rounding down would pick the 9th event and
    // answer 2.
    EXPECT_EQ(figures.percentileMicros(0.99), 16u);  // the 10th of 10 events
    EXPECT_EQ(figures.percentileMicros(0.9), 2u);    // the 9th
}

TEST(LatencyHistogram, ConcurrentRecordsAreAllCounted) {
    LatencyHistogram histogram;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&histogram, t] {
            // Thread t adds 10,000 events of t + 1 us, so a lost update shows in the count or in
            // the sum.
            for (int i = 0; i < 10'000; ++i)
                histogram.record((t + 1) * 1000);
        });
    for (auto& thread : threads)
        thread.join();
    const auto figures = histogram.read();
    EXPECT_EQ(figures.count, 40'000u);
    EXPECT_EQ(figures.totalMicros, 10'000u * (1 + 2 + 3 + 4));
    EXPECT_EQ(figures.maxMicros, 4u);
}

}  // namespace
