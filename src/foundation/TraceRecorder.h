/// @file
/// TraceRecorder: an opt-in, bounded recorder of task, call and load events, written in the
/// Chrome trace-event format that chrome://tracing and Perfetto open.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "foundation/Export.h"

namespace plexa {

/// One recorder per process. Off until a host calls start(); while off, a recording site costs
/// one relaxed atomic load (enabled()) and records nothing.
///
/// What is kept: for each event its category, its name (the task's name, the member's or the
/// library's name, never a parameter value), its start and duration on the framework's steady
/// clock and the kernel id of the thread that recorded it. Names longer than kMaxNameBytes are
/// cut. The events live in a ring of `capacity` fixed-size slots (about 96 bytes each, so the
/// default of 65 536 events holds about 6 MiB); when it is full the oldest event is dropped.
///
/// ```
///  plexa::TraceRecorder::start();
///  ...                                          // run the work to look at
///  std::ofstream out("trace.json");
///  plexa::TraceRecorder::writeChromeJson(out);  // open in chrome://tracing or Perfetto
/// ```
///
/// Thread-safety: thread-safe; every operation may be called from any thread. Recording takes
/// one short lock (the copy of one slot).
class PLEXA_EXPORT TraceRecorder {
public:
    /// What an event is: a task run on a dispatcher or pool thread, a reflected call made by a
    /// host, or the opening or injection of a plug-in library.
    enum class Category { Task, Call, Load };

    /// Events the ring holds unless start() is given another capacity.
    static constexpr std::size_t kDefaultCapacity = 65536;
    /// Bytes of an event's name that are kept; longer names are cut.
    static constexpr std::size_t kMaxNameBytes = 63;

    /// Starts recording into a fresh ring of `capacity` events (at least 1), discarding what
    /// was recorded before.
    static void start(std::size_t capacity = kDefaultCapacity);
    /// Stops recording; what was recorded stays readable until the next start().
    static void stop() noexcept;
    /// Whether events are being recorded now.
    static bool enabled() noexcept { return enabled_.load(std::memory_order_relaxed); }

    /// Records one event that began at `startNanos` and lasted `durationNanos` (steady-clock
    /// nanoseconds). Does nothing while off. Never throws.
    static void record(Category category, std::string_view name, std::int64_t startNanos,
                       std::int64_t durationNanos) noexcept;

    /// Events recorded since start() that are still held.
    static std::size_t size() noexcept;
    /// Events recorded since start() that were dropped for want of room.
    static std::size_t dropped() noexcept;

    /// Writes the held events, oldest first, as one JSON object {"traceEvents": [...]} of
    /// complete ("X") events with microsecond times; names are escaped and made valid UTF-8.
    /// Recording may go on meanwhile. Returns whether the stream is still good.
    static bool writeChromeJson(std::ostream& out);
    /// Writes them to the file at `path` (replacing it); false when it cannot be written.
    static bool writeChromeJsonFile(const std::string& path);

private:
    static std::atomic<bool> enabled_;
};

}  // namespace plexa
