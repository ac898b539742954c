// Test helper: a steady clock that moves only when the test says so.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "foundation/SteadyClock.h"

namespace plexatest {

// Installs itself as the framework's clock source while it lives; starts at 1 s so that no
// time read is 0. Only one ManualClock may live at a time. Thread-safe.
class ManualClock {
public:
    ManualClock() {
        nanos().store(1'000'000'000, std::memory_order_relaxed);
        plexa::SteadyClock::setSourceForTesting(&read);
    }
    ~ManualClock() { plexa::SteadyClock::setSourceForTesting(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(std::chrono::nanoseconds d) { nanos().fetch_add(d.count()); }
    std::int64_t now() const { return nanos().load(); }

private:
    static std::atomic<std::int64_t>& nanos() {
        static std::atomic<std::int64_t> value{0};
        return value;
    }
    static std::int64_t read() { return nanos().load(); }
};

}  // namespace plexatest
