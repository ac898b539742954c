// The framework's steady clock and its test seam.
#include "foundation/SteadyClock.h"

#include <atomic>
#include <chrono>

namespace plexa {
namespace {

std::atomic<SteadyClock::Source> g_source{nullptr};

}  // namespace

std::int64_t SteadyClock::now() noexcept {
    if (Source source = g_source.load(std::memory_order_acquire)) return source();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SteadyClock::setSourceForTesting(Source source) noexcept {
    g_source.store(source, std::memory_order_release);
}

}  // namespace plexa
