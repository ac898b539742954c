// The bounds of `monitor --count` and `monitor --timeout`.
#pragma once

#include <limits>

namespace PlexaShell {

// Limits the command line checks, so that the monitor's deadline arithmetic cannot overflow.
struct MonitorLimits {
    static constexpr long long kMinCount = 1;
    static constexpr long long kMaxCount = std::numeric_limits<int>::max();
    // About eleven and a half days; without --timeout a monitor runs until its count or Ctrl-C.
    static constexpr double kMaxTimeoutSeconds = 1e6;
};

}  // namespace PlexaShell
