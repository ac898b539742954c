/// @file
/// The one steady clock of the framework: every time read of the task kit, the queues and the
/// dispatchers goes through it, so tests can set time instead of sleeping.
#pragma once

#include <cstdint>

#include "foundation/Export.h"

namespace plexa {

/// Reads monotonic time in signed 64-bit nanoseconds. By default this is
/// std::chrono::steady_clock; a test may install its own source.
/// Thread-safe: now() may race with setSourceForTesting(); each read sees one source or the other.
class PLEXA_EXPORT SteadyClock {
public:
    /// A source of nanoseconds that a test may install.
    using Source = std::int64_t (*)();

    /// Current time in nanoseconds of the steady clock (or of the installed test source).
    static std::int64_t now() noexcept;

    /// Installs `source` for every later now(); nullptr restores the steady clock.
    static void setSourceForTesting(Source source) noexcept;
};

}  // namespace plexa
