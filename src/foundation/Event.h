/// @file
/// plexa::Event: a signalled flag that threads can wait for.
#pragma once

#include <memory>

#include "foundation/Export.h"

namespace plexa {

/// An event in auto-reset mode releases one wait per set() and clears itself as that wait
/// returns; in manual-reset mode it stays signalled, releasing every wait, until reset().
/// Setting an event that is already signalled does nothing, so an auto-reset event set twice
/// before anyone waits releases one wait only.
///
/// ```
///  plexa::Event done(true);
///  // worker: ... done.set();
///  done.wait();
/// ```
///
/// Thread-safe.
class PLEXA_EXPORT Event {
public:
    /// An unsignalled event. Allocation failure propagates std::bad_alloc.
    explicit Event(bool autoReset);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Signals the event (waking one wait in auto-reset mode, all in manual-reset mode). Always
    /// true.
    bool set();
    /// Clears the signalled flag.
    void reset();
    /// Waits until the event is signalled; true. In auto-reset mode clears the flag on the way out.
    /// False only if the event's condition is unusable (it never spins nor waits for ever then).
    [[nodiscard]] bool wait();
    /// As wait() with a limit: false at once for a negative time-out (the flag is not looked at),
    /// false if the time-out passes before the event is signalled.
    [[nodiscard]] bool wait(int timeoutMs);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace plexa
