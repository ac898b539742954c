// StallMonitor: calls ServicesDispatcher::reportStalls() at an interval on a thread of its own.
#include "framework/StallMonitor.h"

#include <pthread.h>

#include "framework/ServicesDispatcher.h"

namespace PlexaUnified {

// The mutex and condition variable make a sleep that can be cut short: run() waits out the
// interval and reports with the mutex released, while the destructor sets the flag, wakes the wait
// and joins. thread_ is declared last, so all that run() reads is built before it starts.
StallMonitor::StallMonitor(std::weak_ptr<ServicesDispatcher> dispatcher,
                           std::chrono::milliseconds interval)
    : dispatcher_(std::move(dispatcher)),
      interval_(interval < std::chrono::milliseconds(1) ? std::chrono::milliseconds(1) : interval),
      thread_([this] { run(); }) {}

StallMonitor::~StallMonitor() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the change cannot slip between run()'s test of the flag and its
        // wait, which would miss the notify and delay the join by up to an interval.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StallMonitor::run() {
    pthread_setname_np(pthread_self(), "StallMonitor");
    std::unique_lock<std::mutex> lock(mutex_);
    // Yields false on timeout, which leads to a look, and true once stopping; the first look comes
    // a full interval after the start.
    while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
        lock.unlock();
        // The locked handle keeps the dispatcher alive through the call and is released before the
        // mutex is retaken.
        if (auto dispatcher = dispatcher_.lock())
            dispatcher->reportStalls();
        else
            return;
        // A stop requested during the report is seen at once, since the wait tests the flag before
        // sleeping.
        lock.lock();
    }
}

}  // namespace PlexaUnified
