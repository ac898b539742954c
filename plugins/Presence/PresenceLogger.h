// The Presence plug-in's logger.
#pragma once

#include "foundation/Logging.h"

namespace PlexaSamples::Presence {

// The "presence" logger, fetched once for the whole plug-in. Thread-safe.
inline PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("presence");
    return instance;
}

}  // namespace PlexaSamples::Presence
