// Test helper: waits, bounded, for a fact that no event announces.
#pragma once

#include <chrono>
#include <thread>

#include "HangGuard.h"

namespace plexatest {

// Re-checks `predicate` until it holds (true) or `limit` passes (false), yielding in between.
// For facts nothing signals: a thread's name or end, a counter guarded by a lock the test cannot
// wait on. Everything that can be waited for with an event, latch or future should be.
template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = kHangGuard) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace plexatest
