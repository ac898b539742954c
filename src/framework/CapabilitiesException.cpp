// CapabilitiesException: interface of the missing-capability failure.
#include "framework/CapabilitiesException.h"

namespace PlexaUnified {

CapabilitiesException::~CapabilitiesException() = default;

std::string CapabilitiesException::getInterfaceName() const {
    return "CapabilitiesException";
}

}  // namespace PlexaUnified
