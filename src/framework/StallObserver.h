/// @file
/// StallObserver: what a host implements to learn of stalls of the dispatcher thread as data.
#pragma once

#include "foundation/Export.h"
#include "framework/StallEvent.h"

namespace PlexaUnified {

/// Receives one StallEvent per task that runs on the dispatcher thread for longer than the
/// guard execution time (2000 ms). Register with ServicesDispatcher::addStallObserver().
///
/// Which thread: the thread that found the stall. That is the thread of an enqueue that ran
/// the watchdog check (after the check and after the dispatcher released every lock, before
/// the client's callback is told), or the thread of a StallMonitor, or the caller of
/// ServicesDispatcher::reportStalls(). Never the stalled dispatcher thread itself.
///
/// onStall() runs with no dispatcher lock held; it may call the dispatcher (snapshot, enqueue)
/// but must return promptly, since an enqueuing thread waits for it. It must not throw: an
/// exception is caught and dropped.
class PLEXA_EXPORT StallObserver {
public:
    virtual ~StallObserver();
    /// Told once per stalled task, on the thread that found the stall (see above).
    virtual void onStall(const StallEvent& event) = 0;
};

}  // namespace PlexaUnified
