// LatencyHistogram: power-of-two buckets of microseconds with relaxed atomic counters.
#include "foundation/LatencyHistogram.h"

#include <bit>
#include <cmath>

namespace plexa {

std::size_t LatencyHistogram::bucketOf(std::uint64_t micros) noexcept {
    if (micros == 0)
        return 0;
    const auto k = static_cast<std::size_t>(std::bit_width(micros) - 1);
    return k < kBuckets ? k : kBuckets - 1;
}

void LatencyHistogram::record(std::int64_t nanos) noexcept {
    const std::uint64_t micros = nanos <= 0 ? 0 : static_cast<std::uint64_t>(nanos) / 1000;
    count_.fetch_add(1, std::memory_order_relaxed);
    totalMicros_.fetch_add(micros, std::memory_order_relaxed);
    std::uint64_t seen = maxMicros_.load(std::memory_order_relaxed);
    while (micros > seen &&
           !maxMicros_.compare_exchange_weak(seen, micros, std::memory_order_relaxed)) {
    }
    buckets_[bucketOf(micros)].fetch_add(1, std::memory_order_relaxed);
}

LatencyHistogram::Figures LatencyHistogram::read() const noexcept {
    Figures figures;
    figures.count = count_.load(std::memory_order_relaxed);
    figures.totalMicros = totalMicros_.load(std::memory_order_relaxed);
    figures.maxMicros = maxMicros_.load(std::memory_order_relaxed);
    for (std::size_t k = 0; k < kBuckets; ++k)
        figures.buckets[k] = buckets_[k].load(std::memory_order_relaxed);
    return figures;
}

std::uint64_t LatencyHistogram::Figures::percentileMicros(double fraction) const {
    std::uint64_t inBuckets = 0;
    for (std::uint64_t n : buckets)
        inBuckets += n;
    if (inBuckets == 0)
        return 0;
    const double clamped = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    // The quantile is the event at rank ceil(fraction * n): with 10 events, p99 is the 10th.
    auto rank = static_cast<std::uint64_t>(std::ceil(clamped * static_cast<double>(inBuckets)));
    if (rank == 0)
        rank = 1;
    std::uint64_t seen = 0;
    for (std::size_t k = 0; k < kBuckets; ++k) {
        seen += buckets[k];
        if (seen >= rank)
            return k + 1 < kBuckets ? (std::uint64_t{1} << (k + 1)) : maxMicros;
    }
    return maxMicros;
}

}  // namespace plexa
