/// @file
/// StallEvent: one task that has held the dispatcher thread past the guard execution time.
#pragma once

#include <cstdint>
#include <string>

namespace PlexaUnified {

/// Told to StallObserver::onStall() once per stalled task.
struct StallEvent {
    /// The name of the task that is running (as the dispatcher's last task name).
    std::string taskName;
    /// How long it had run when the stall was found, in whole milliseconds.
    std::int64_t runningForMs = 0;
    /// Tasks queued behind it at that moment.
    int queueLength = 0;
};

}  // namespace PlexaUnified
