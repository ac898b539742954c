// StallSignal: emits org.plexa.Unified.Diagnostics.StallDetected when the dispatcher stalls.
#pragma once

#include <mutex>

#include "framework/StallObserver.h"

namespace PlexaUnified::Bus {

class BusOutbox;

// The bridge's one StallObserver. Each stall becomes a broadcast StallDetected(x runningForMs,
// i queueLength) on /org/plexa/Unified. The signal carries no task name and no stack, since on
// a bus other users may receive broadcasts; a caller the bridge serves reads the task's name
// from the Dispatcher property, under the same uid rules as every call.
//
// Thread-safety: thread-safe. onStall() runs on whichever thread found the stall (an enqueuing
// thread or a StallMonitor); it only posts to the outbox. `detach` stops posting; once it has
// returned no onStall() touches the outbox.
class StallSignal : public StallObserver {
public:
    explicit StallSignal(BusOutbox& outbox) : outbox_(&outbox) {}
    void onStall(const StallEvent& event) override;
    void detach();

private:
    std::mutex lock_;
    BusOutbox* outbox_;  // under lock_; null once detached
};

}  // namespace PlexaUnified::Bus
