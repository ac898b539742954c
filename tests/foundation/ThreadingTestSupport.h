// Helpers for the threading tests: bounded waits that fail instead of hanging.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "foundation/Mutex.h"
#include "foundation/ScopedLock.h"

namespace plexatest {

// Generous limit for anything that should happen promptly; reaching it means a hang.
inline constexpr std::chrono::seconds kHangGuard{20};

// Re-checks `ready` under `mutex` until it holds; false if the hang guard expires first.
inline bool eventually(plexa::Mutex& mutex, const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            plexa::ScopedLock lock(mutex);
            if (ready())
                return true;
        }
        std::this_thread::yield();
    }
    return false;
}

}  // namespace plexatest
