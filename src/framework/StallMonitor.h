/// @file
/// StallMonitor: an opt-in thread that finds stalls of the dispatcher thread while nothing is
/// being enqueued.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/Export.h"

namespace PlexaUnified {

class ServicesDispatcher;

/// The watchdog looks at the dispatcher thread only when something is enqueued, so a stall
/// during which nobody enqueues is found late or never. A StallMonitor owns one thread, named
/// "StallMonitor", that calls ServicesDispatcher::reportStalls() every `interval`; the
/// dispatcher's stall observers are then told on that thread. It writes no log entry, never
/// runs task code and never calls the client's callback.
///
/// ```
///  auto monitor = std::make_unique<StallMonitor>(factory->getServicesDispatcher());
///  dispatcher->addStallObserver(myObserver);   // told on the monitor's thread
/// ```
///
/// It holds the dispatcher weakly and stops looking once the dispatcher is gone. Cost: one
/// wake-up per interval and, per wake-up, the task-info lock taken once.
/// Thread-safety: construct and destroy on one thread; the destructor stops and joins the
/// thread (waiting for an observer call in progress to return).
class PLEXA_EXPORT StallMonitor {
public:
    /// How often the monitor looks unless told otherwise.
    static constexpr std::chrono::milliseconds kDefaultInterval{500};

    /// Starts the thread. An interval below 1 ms is taken as 1 ms.
    explicit StallMonitor(std::weak_ptr<ServicesDispatcher> dispatcher,
                          std::chrono::milliseconds interval = kDefaultInterval);
    ~StallMonitor();
    StallMonitor(const StallMonitor&) = delete;
    StallMonitor& operator=(const StallMonitor&) = delete;

private:
    void run();

    std::weak_ptr<ServicesDispatcher> dispatcher_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  ///< under mutex_
    std::thread thread_;
};

}  // namespace PlexaUnified
