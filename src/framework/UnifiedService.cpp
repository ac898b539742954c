// UnifiedService: out-of-line members.
#include "framework/UnifiedService.h"

namespace PlexaUnified {

UnifiedService::~UnifiedService() {}

std::string UnifiedService::getInterfaceName() {
    return "UnifiedService";
}

}  // namespace PlexaUnified
