// ServiceEvent: out-of-line members.
#include "framework/ServiceEvent.h"

namespace PlexaUnified {

ServiceEvent::~ServiceEvent() {}

std::string ServiceEvent::getInterfaceName() {
    return "ServiceEvent";
}

}  // namespace PlexaUnified
