/// @file
/// Naming the calling thread for debuggers and tools (top, gdb, perf).
#pragma once

#include <string>

#include "foundation/Export.h"

namespace plexa {

/// Names the calling thread. An empty name becomes "PoolThread"; a name longer than the 15
/// bytes the system keeps is cut at 15 bytes (never inside a UTF-8 character). Never fails
/// visibly. Thread-safe.
PLEXA_EXPORT void setThreadName(const std::string& name);

/// The name of the calling thread as the system keeps it; "" if it cannot be read.
PLEXA_EXPORT std::string getThreadName();

}  // namespace plexa
