/// @file
/// TovikCoreUtils system helpers.
#pragma once

#include <string>
#include <vector>

#include "TovikCoreUtils/TovikCoreUtilsExport.h"

namespace TovikCoreUtils {

/// Thread-safe.
class TOVIKCOREUTILS_EXPORT SystemUtils {
public:
    /// Records the folder of a library (its parent directory; `path` itself when it names a
    /// directory) in the process-wide list of library search paths. A folder is recorded once.
    /// Plug-ins find their own dependencies through their RUNPATH; the list is for hosts and logs.
    static void addLibrarySearchPath(const std::string& path);
    /// The recorded folders, in the order first recorded.
    static std::vector<std::string> getLibrarySearchPaths();
};

}  // namespace TovikCoreUtils
