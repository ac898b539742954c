// Test helper: a services dispatcher callback that lets a test wait for enqueues.
#pragma once

#include <chrono>

#include "Counter.h"
#include "HangGuard.h"
#include "framework/ServicesDispatcherCallback.h"

namespace plexatest {

// Counts the enqueues the dispatcher tells of (onTaskQueued runs on the enqueuing thread, inside
// the enqueue) and lets a test wait, bounded, until a number of them happened. Thread-safe.
class QueuedSignal : public PlexaUnified::ServicesDispatcherCallback {
public:
    void onTaskQueued() override { queued_.add(); }
    // True once at least `n` enqueues were told; false when `limit` passed first.
    bool waitFor(int n = 1, std::chrono::milliseconds limit = kHangGuard) {
        return queued_.waitFor(n, limit);
    }
    // The enqueues told so far.
    int count() { return queued_.value(); }

private:
    Counter queued_;
};

}  // namespace plexatest
