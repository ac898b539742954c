/// @file
/// LatencyHistogram: call counts and durations in power-of-two buckets, updated without a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/Export.h"

namespace plexa {

/// Counts events and their durations. Bucket k holds the events that took [2^k, 2^(k+1))
/// microseconds (bucket 0 also those under 1 us; the last bucket everything longer), so the
/// 28 buckets reach past 2 minutes with a factor-of-two resolution. record() is a few relaxed
/// atomic additions and never takes a lock, for callers on any thread (the interpreter takes
/// none). A read may see an event counted in `count` and not yet in its bucket.
///
/// ```
///  plexa::LatencyHistogram latency;
///  latency.record(elapsedNanos);
///  auto figures = latency.read();   // figures.count, figures.percentileMicros(0.99) ...
/// ```
///
/// Thread-safety: thread-safe.
class PLEXA_EXPORT LatencyHistogram {
public:
    /// Number of buckets: bucket k counts events of [2^k, 2^(k+1)) microseconds.
    static constexpr std::size_t kBuckets = 28;

    /// What read() answers: the counts and durations recorded so far.
    struct Figures {
        /// Events recorded.
        std::uint64_t count = 0;
        /// Their durations added up, in microseconds.
        std::uint64_t totalMicros = 0;
        /// The longest, in microseconds.
        std::uint64_t maxMicros = 0;
        /// Events per bucket (see kBuckets).
        std::array<std::uint64_t, kBuckets> buckets{};

        /// The upper bound of the bucket that holds the `fraction` (0..1) quantile, in
        /// microseconds: an estimate within a factor of two; 0 with no events.
        std::uint64_t percentileMicros(double fraction) const;
        /// Mean duration in microseconds; 0 with no events.
        std::uint64_t meanMicros() const { return count == 0 ? 0 : totalMicros / count; }
    };

    /// Counts one event of `nanos` nanoseconds (negative counts as 0).
    void record(std::int64_t nanos) noexcept;
    /// The figures so far.
    Figures read() const noexcept;

    /// The bucket an event of `micros` microseconds goes to.
    static std::size_t bucketOf(std::uint64_t micros) noexcept;

private:
    std::atomic<std::uint64_t> count_{0};
    std::atomic<std::uint64_t> totalMicros_{0};
    std::atomic<std::uint64_t> maxMicros_{0};
    std::array<std::atomic<std::uint64_t>, kBuckets> buckets_{};
};

}  // namespace plexa
