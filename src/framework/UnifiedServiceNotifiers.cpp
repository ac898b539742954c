// UnifiedServiceNotifiers: out-of-line members.
#include "framework/UnifiedServiceNotifiers.h"

namespace PlexaUnified {

UnifiedServiceNotifiers::~UnifiedServiceNotifiers() {}

}  // namespace PlexaUnified
