// UnifiedBusinessObject: out-of-line members, so that the interface's type information lives
// in the framework library once.
#include "framework/UnifiedBusinessObject.h"

namespace PlexaUnified {

UnifiedBusinessObject::~UnifiedBusinessObject() {}

std::string UnifiedBusinessObject::getInterfaceName() {
    return "UnifiedBusinessObject";
}

}  // namespace PlexaUnified
