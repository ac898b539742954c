// UnifiedException: the root exception interface.
#include "framework/UnifiedException.h"

namespace PlexaUnified {

UnifiedException::~UnifiedException() = default;

std::string UnifiedException::getInterfaceName() const {
    return "UnifiedException";
}

}  // namespace PlexaUnified
