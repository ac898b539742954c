// Test helper: a services dispatcher callback that lets a test wait for enqueues.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "HangGuard.h"
#include "framework/ServicesDispatcherCallback.h"

namespace plexatest {

// Counts the enqueues the dispatcher tells of (onTaskQueued runs on the enqueuing thread, inside
// the enqueue) and lets a test wait, bounded, until a number of them happened. Thread-safe.
class QueuedSignal : public PlexaUnified::ServicesDispatcherCallback {
public:
    void onTaskQueued() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    // True once at least `n` enqueues were told; false when `limit` passed first.
    bool waitFor(int n = 1, std::chrono::milliseconds limit = kHangGuard) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return count_ >= n; });
    }
    // The enqueues told so far.
    int count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

}  // namespace plexatest
