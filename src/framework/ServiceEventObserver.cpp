// ServiceEventObserver: out-of-line members.
#include "framework/ServiceEventObserver.h"

namespace PlexaUnified {

// Supplies the observer's destructor and a fixed interface name; derived classes implement the
// property callbacks.
ServiceEventObserver::~ServiceEventObserver() {}

std::string ServiceEventObserver::getInterfaceName() {
    return "ServiceEventObserver";
}

}  // namespace PlexaUnified
