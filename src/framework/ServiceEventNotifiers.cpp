// ServiceEventNotifiers: out-of-line members.
#include "framework/ServiceEventNotifiers.h"

namespace PlexaUnified {

ServiceEventNotifiers::~ServiceEventNotifiers() {}

}  // namespace PlexaUnified
