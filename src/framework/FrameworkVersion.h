/// @file
/// The version of the framework library a host or plug-in runs against.
///
/// A plug-in built against one version can check, in its injection entry, that the framework
/// that loaded it is compatible:
///
/// ```
///  extern "C" __attribute__((visibility("default")))
///  void InjectMyPlugin(std::shared_ptr<PlexaUnified::UnifiedFactory> factory) {
///      if (!PlexaUnified::FrameworkVersion::isCompatibleWithHeaders()) return;
///      ...
///  }
/// ```
#pragma once

#include "PlexaUnifiedVersion.h"
#include "foundation/Export.h"

namespace PlexaUnified {

/// Thread-safe: constants only.
class PLEXA_EXPORT FrameworkVersion {
public:
    /// Version of the loaded framework library.
    static int major() noexcept;
    /// Minor and patch number of the loaded framework library.
    ///@{
    static int minor() noexcept;
    static int patch() noexcept;
    ///@}
    /// "major.minor.patch" of the loaded framework library; a static text.
    static const char* text() noexcept;

    /// True when the loaded library can host code built against the headers in use: while 0.x
    /// the same major and minor version (every minor release may change the ABI); from 1.0 on
    /// the same major version and a minor version at least as new as the headers'.
    static bool isCompatibleWithHeaders() noexcept {
        if (major() != PLEXA_UNIFIED_VERSION_MAJOR)
            return false;
        return PLEXA_UNIFIED_VERSION_MAJOR == 0 ? minor() == PLEXA_UNIFIED_VERSION_MINOR
                                                : minor() >= PLEXA_UNIFIED_VERSION_MINOR;
    }
};

}  // namespace PlexaUnified

/// Plain entry for hosts that look the version up with dlsym: "major.minor.patch".
extern "C" PLEXA_EXPORT const char* PlexaUnified_getVersion();
