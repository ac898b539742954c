// The framework's steady clock and its test seam.
#include "foundation/SteadyClock.h"

#include <atomic>
#include <ctime>

namespace plexa {
namespace {

std::atomic<SteadyClock::Source> g_source{nullptr};

}  // namespace

std::int64_t SteadyClock::now() noexcept {
    if (Source source = g_source.load(std::memory_order_acquire))
        return source();
    // CLOCK_MONOTONIC is the clock of std::chrono::steady_clock; read directly, it costs one
    // call less on the hot paths that stamp every task.
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void SteadyClock::setSourceForTesting(Source source) noexcept {
    g_source.store(source, std::memory_order_release);
}

}  // namespace plexa
