// UnifiedServiceObserver: out-of-line members.
#include "framework/UnifiedServiceObserver.h"

namespace PlexaUnified {

// Supplies the observer interface's destructor and its fixed name, which implementations may
// override.
UnifiedServiceObserver::~UnifiedServiceObserver() {}

std::string UnifiedServiceObserver::getInterfaceName() {
    return "UnifiedServiceObserver";
}

}  // namespace PlexaUnified
