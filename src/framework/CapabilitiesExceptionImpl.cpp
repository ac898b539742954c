// CapabilitiesExceptionImpl: the missing capability.
#include "framework/CapabilitiesExceptionImpl.h"

#include <utility>

namespace PlexaUnified {

// The base is initialised before capability_, so the message is built before the string is moved
// away; "Chat" gives "Requested operation requires the Chat capability".
CapabilitiesExceptionImpl::CapabilitiesExceptionImpl(std::string capability)
    : UnifiedExceptionImpl("Requested operation requires the " + capability + " capability"),
      capability_(std::move(capability)) {}

CapabilitiesExceptionImpl::~CapabilitiesExceptionImpl() = default;

std::string CapabilitiesExceptionImpl::getCapability() const {
    return capability_;
}

}  // namespace PlexaUnified
