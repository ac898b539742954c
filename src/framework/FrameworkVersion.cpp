// The version of the framework library, fixed when it was built.
#include "framework/FrameworkVersion.h"

namespace PlexaUnified {

int FrameworkVersion::major() noexcept {
    return PLEXA_UNIFIED_VERSION_MAJOR;
}
int FrameworkVersion::minor() noexcept {
    return PLEXA_UNIFIED_VERSION_MINOR;
}
int FrameworkVersion::patch() noexcept {
    return PLEXA_UNIFIED_VERSION_PATCH;
}
const char* FrameworkVersion::text() noexcept {
    return PLEXA_UNIFIED_VERSION_STRING;
}

}  // namespace PlexaUnified

extern "C" const char* PlexaUnified_getVersion() {
    return PLEXA_UNIFIED_VERSION_STRING;
}
