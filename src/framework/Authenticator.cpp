// Authenticator: the exported special members.
#include "framework/Authenticator.h"

namespace PlexaUnified {

Authenticator::Authenticator() = default;
Authenticator::Authenticator(const Authenticator&) = default;
Authenticator& Authenticator::operator=(const Authenticator&) = default;
Authenticator::~Authenticator() = default;

}  // namespace PlexaUnified
