// UnifiedBusinessObjectNotifiers: out-of-line members.
#include "framework/UnifiedBusinessObjectNotifiers.h"

namespace PlexaUnified {

UnifiedBusinessObjectNotifiers::~UnifiedBusinessObjectNotifiers() {}

}  // namespace PlexaUnified
