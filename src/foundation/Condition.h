/// @file
/// plexa::Condition: a condition variable built on a counting semaphore.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/Export.h"
#include "foundation/Mutex.h"

namespace plexa {

/// Wakes threads waiting with a plexa::Mutex held. A generation count makes sure that a signal
/// or broadcast wakes only threads that were already waiting when it was given: a signal with
/// nobody waiting is lost, and a thread that starts waiting after a broadcast is not released
/// by it. A wait returns only when woken or timed out (no spurious wake-ups are reported).
///
/// ```
///  plexa::ScopedLock lock(mutex);
///  while (!ready) condition.wait(mutex);
/// ```
///
/// Time-outs are measured on the monotonic clock of the system (not plexa::SteadyClock: the
/// kernel does the waiting). A condition whose semaphore could not be made answers -1 to
/// every operation.
///
/// Thread-safe. The mutex passed to wait() must be held exactly once by the caller.
class PLEXA_EXPORT Condition {
public:
    /// The time-out that means "no limit".
    static constexpr unsigned kInfinite = 0xFFFFFFFFu;

    /// Allocation failure propagates std::bad_alloc.
    Condition();
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    /// Wakes at most one thread that is already waiting. 0, or -1 if invalid.
    int signal();
    /// Wakes every thread that is already waiting. 0, or -1 if invalid.
    int broadcast();
    /// Unlocks `m`, waits until woken, locks `m` again. 0 when woken, -1 if invalid.
    [[nodiscard]] int wait(Mutex& m);
    /// As wait(m) with a limit of `timeoutMs` milliseconds (kInfinite: no limit).
    /// 0 when woken, 1 when timed out, -1 if invalid. `m` is held again on return in every case.
    /// A wait that has to start over (a wake-up meant for an earlier waiter) starts the full
    /// time-out again.
    [[nodiscard]] int wait(Mutex& m, unsigned timeoutMs);

    /// False when the semaphore could not be made.
    bool isValid() const { return state_ != nullptr; }

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace plexa
