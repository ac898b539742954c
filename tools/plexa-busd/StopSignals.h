// The stop signals of plexa-busd (SIGTERM, SIGINT, SIGHUP), taken by one thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace PlexaBusd {

// Blocks the stop signals in the calling thread (construct it on the main thread before any
// other thread starts, so that every thread inherits the mask) and, once start() is called,
// waits for one on a thread of its own. On a signal it calls `onStop`, then gives the host
// `bound` to call finished(); past that it prints "plexa-busd: a call did not return within
// <bound> s of the stop signal; exiting" and ends the process with exit code 1.
//
//   StopSignals signals(std::chrono::seconds(10));
//   ... start the bridge
//   signals.start([&] { stop = true; wake(); });
//   ... pump until stop, stop the bridge
//   signals.finished();   // also releases the thread when no signal came
//
// Thread-safe: start and finished are for the thread that constructed it; onStop runs on the
// signal thread.
class StopSignals {
public:
    explicit StopSignals(std::chrono::seconds bound);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Starts the signal thread; `onStop` is called once, on it, when a stop signal comes.
    void start(std::function<void()> onStop);
    // Says the host has stopped; joins the signal thread.
    void finished();

private:
    void run();

    const std::chrono::seconds bound_;
    sigset_t signals_{};
    std::function<void()> onStop_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace PlexaBusd
