// Test helpers for the thread pool and task dispatcher suites: counters, gates, thread facts.
//
// Everything a pool task touches is held by std::shared_ptr, so a test that fails early never
// leaves a task with a dangling reference; every wait is bounded by kHangGuard.
#pragma once

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "foundation/FunctionTask.h"

namespace pooltest {

using namespace std::chrono_literals;

// Generous limit for any wait on another thread: reached only when the code under test hangs.
constexpr std::chrono::milliseconds kHangGuard = 20s;

// Counts events from any thread; a test waits, bounded, until a number of them happened.
class Counter {
public:
    void add() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    bool waitFor(int target, std::chrono::milliseconds limit = kHangGuard) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return count_ >= target; });
    }
    int value() {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// Tasks wait at a gate until the test opens it. The wait is bounded, so a failed test that
// never opens the gate still lets its tasks go.
class Gate {
public:
    Gate() : future_(promise_.get_future().share()) {}
    void open() {
        std::call_once(once_, [this] { promise_.set_value(); });
    }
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

inline std::shared_ptr<plexa::Task> makeTask(const std::string& name, std::function<void()> f) {
    return std::make_shared<TovikCoreUtils::FunctionTask>(std::move(f), name);
}

inline pid_t currentTid() {
    return ::gettid();
}

// The calling thread's name as the system keeps it.
inline std::string currentThreadName() {
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    return buffer;
}

// The name of a thread of this process, or nothing once the thread has ended.
inline std::optional<std::string> threadNameOf(pid_t tid) {
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    if (!comm || !std::getline(comm, name))
        return std::nullopt;
    return name;
}

inline bool threadAlive(pid_t tid) {
    return threadNameOf(tid).has_value();
}

// Polls a fact that no event announces (a thread's name, a thread's end) until it holds;
// false when kHangGuard passes first.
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

}  // namespace pooltest
