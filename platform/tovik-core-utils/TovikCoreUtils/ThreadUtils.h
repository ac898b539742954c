/// @file
/// TovikCoreUtils thread helpers.
#pragma once

#include <cstdint>

#include "TovikCoreUtils/TovikCoreUtilsExport.h"

namespace TovikCoreUtils {

/// Thread-safe.
class TOVIKCOREUTILS_EXPORT ThreadUtils {
public:
    /// The kernel thread id of the calling thread (as gettid() gives it). Unique among the live
    /// threads of the system; only meant to be compared for equality.
    static std::uint64_t getCurrentThreadId() noexcept;
};

}  // namespace TovikCoreUtils
