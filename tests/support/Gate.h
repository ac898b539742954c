// Test helper: a gate at which tasks wait until the test opens it.
#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <utility>

#include "HangGuard.h"

namespace plexatest {

// Tasks call pass() and wait until the test calls open(). The wait is bounded by kHangGuard, so
// a failed test that never opens the gate still lets its tasks go. open() may be called more than
// once and from any thread. Thread-safe.
class Gate {
public:
    Gate() : future_(promise_.get_future().share()) {}
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void open() {
        std::call_once(once_, [this] { promise_.set_value(); });
    }
    // Waits until the gate is open; false when the hang guard passed first.
    bool pass() const { return future_.wait_for(kHangGuard) == std::future_status::ready; }

private:
    std::promise<void> promise_;
    std::shared_future<void> future_;
    std::once_flag once_;
};

// Opens a gate when it leaves scope, also when an assertion returns early.
class OpenOnExit {
public:
    explicit OpenOnExit(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    ~OpenOnExit() { gate_->open(); }
    OpenOnExit(const OpenOnExit&) = delete;
    OpenOnExit& operator=(const OpenOnExit&) = delete;

private:
    std::shared_ptr<Gate> gate_;
};

}  // namespace plexatest
