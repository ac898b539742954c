// The Accounts plug-in's logger.
#pragma once

#include "foundation/Logging.h"

namespace PlexaSamples::Accounts {

// The "accounts" logger, fetched once for the whole plug-in. Thread-safe.
inline PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("accounts");
    return instance;
}

}  // namespace PlexaSamples::Accounts
