// StallSignal: emits org.plexa.Unified.Diagnostics.StallDetected when the dispatcher stalls.
#include "bus/internal/StallSignal.h"

#include "bus/internal/BusOutbox.h"
#include "bus/internal/BusPaths.h"

namespace PlexaUnified::Bus {

void StallSignal::onStall(const StallEvent& event) {
    std::lock_guard<std::mutex> guard(lock_);
    if (outbox_) {
        outbox_->post(Outgoing::signal(
            BusPaths::kRoot, BusPaths::kDiagnosticsInterface, "StallDetected",
            {BusValue::int64(event.runningForMs), BusValue::int32(event.queueLength)}));
    }
}

void StallSignal::detach() {
    std::lock_guard<std::mutex> guard(lock_);
    outbox_ = nullptr;
}

}  // namespace PlexaUnified::Bus
