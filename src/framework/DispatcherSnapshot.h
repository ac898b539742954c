/// @file
/// DispatcherSnapshot: what the services dispatcher is doing, as plain data.
#pragma once

#include <cstdint>
#include <string>

namespace PlexaUnified {

/// Figures of a ServicesDispatcher at one moment, read with ServicesDispatcher::snapshot().
/// Each field is exact when read; the fields are read one after another, so a task taken or
/// finished meanwhile may show in some of them and not in others. Durations are whole
/// milliseconds of the framework's steady clock, truncated toward zero.
struct DispatcherSnapshot {
    /// Tasks queued and not yet taken.
    int queueLength = 0;
    /// How long the first queued task has waited; 0 with an empty queue.
    std::int64_t oldestTaskAgeMs = 0;
    /// Tasks that returned from execute() since the dispatcher was made (a task that threw
    /// does not count).
    std::uint64_t tasksRun = 0;
    /// Whether a taken task is running now.
    bool taskRunning = false;
    /// The running task's name; empty when none runs.
    std::string runningTaskName;
    /// How long the running task has run; 0 when none runs.
    std::int64_t runningForMs = 0;
    /// The longest task that returned since the previous snapshot (of any reader); empty when
    /// none returned.
    std::string longestTaskName;
    /// How long that task ran; 0 when none returned.
    std::int64_t longestTaskMs = 0;
    /// Tasks found running longer than the guard execution time, each counted once.
    std::uint64_t stallCount = 0;
};

}  // namespace PlexaUnified
