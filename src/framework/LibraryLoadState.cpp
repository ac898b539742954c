// The texts of the library load states.
#include "framework/LibraryLoadState.h"

namespace PlexaUnified {

const char* toString(LibraryLoadState state) noexcept {
    switch (state) {
        case LibraryLoadState::NotLoaded:
            return "not loaded";
        case LibraryLoadState::Loading:
            return "loading";
        case LibraryLoadState::Injected:
            return "injected";
        case LibraryLoadState::EntryMissing:
            return "entry missing";
        case LibraryLoadState::LoadFailed:
            return "load failed";
    }
    // Reached only by a value outside the enumeration, such as 7 cast to it. Without a default
    // label, a compiler can warn when a new state lacks its case.
    return "unknown";
}

}  // namespace PlexaUnified
