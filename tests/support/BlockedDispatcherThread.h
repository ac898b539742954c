// Test helper: a dispatcher thread held inside a task until the test releases it.
#pragma once

#include <future>

#include "HangGuard.h"
#include "framework/ServicesDispatcher.h"

namespace plexatest {

// Runs a task that blocks the dispatcher thread (a second thread) until
// released.
class BlockedDispatcherThread {
public:
    explicit BlockedDispatcherThread(PlexaUnified::ServicesDispatcher& dispatcher)
        : dispatcher_(dispatcher) {
        dispatcher_.enqueue(
            [this] {
                started_.set_value();
                release_.get_future().wait();
            },
            "blocker");
        pump_ = std::async(std::launch::async, [this] {
            dispatcher_.resetDispatcherThread();
            dispatcher_.pumpAll();
        });
        running_ = started_.get_future().wait_for(kHangGuard) == std::future_status::ready;
    }
    ~BlockedDispatcherThread() { release(); }

    bool running() const { return running_; }
    bool release() {
        if (!released_) {
            released_ = true;
            release_.set_value();
        }
        return pump_.wait_for(kHangGuard) == std::future_status::ready;
    }

private:
    PlexaUnified::ServicesDispatcher& dispatcher_;
    std::promise<void> started_;
    std::promise<void> release_;
    std::future<void> pump_;
    bool running_ = false;
    bool released_ = false;
};

}  // namespace plexatest
