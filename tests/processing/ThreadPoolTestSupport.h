// Test helpers for the thread pool and task dispatcher suites: counters, gates, thread facts.
//
// Everything a pool task touches is held by std::shared_ptr, so a test that fails early never
// leaves a task with a dangling reference; every wait is bounded by plexatest::kHangGuard.
#pragma once

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "Counter.h"
#include "Eventually.h"
#include "Gate.h"
#include "HangGuard.h"
#include "foundation/FunctionTask.h"

namespace pooltest {

using namespace std::chrono_literals;

using plexatest::Counter;
using plexatest::eventually;
using plexatest::Gate;
using plexatest::kHangGuard;
using plexatest::OpenOnExit;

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

}  // namespace pooltest
