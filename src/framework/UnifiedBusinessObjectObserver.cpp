// UnifiedBusinessObjectObserver: out-of-line members.
#include "framework/UnifiedBusinessObjectObserver.h"

namespace PlexaUnified {

// Gives observers a virtual destructor body and a default interface name that derived observers
// can override.
UnifiedBusinessObjectObserver::~UnifiedBusinessObjectObserver() {}

std::string UnifiedBusinessObjectObserver::getInterfaceName() {
    return "UnifiedBusinessObjectObserver";
}

}  // namespace PlexaUnified
