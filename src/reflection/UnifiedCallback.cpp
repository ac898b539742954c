// The base of every callback interface that plug-ins define.
#include "reflection/UnifiedCallback.h"

namespace PlexaUnified {

UnifiedCallback::~UnifiedCallback() = default;

std::string UnifiedCallback::getInterfaceName() {
    return "UnifiedCallback";
}

}  // namespace PlexaUnified
