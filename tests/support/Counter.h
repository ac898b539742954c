// Test helper: a counter of events that a test can wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "HangGuard.h"

namespace plexatest {

// Counts events from any thread; a test waits, bounded, until a number of them happened.
// Thread-safe.
class Counter {
public:
    void add() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    // True once at least `target` events were counted; false when `limit` passed first.
    bool waitFor(int target, std::chrono::milliseconds limit = kHangGuard) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return count_ >= target; });
    }
    // The events counted so far.
    int value() {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

}  // namespace plexatest
