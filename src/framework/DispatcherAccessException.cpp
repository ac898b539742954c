// DispatcherAccessException: interface of the refused update access.
#include "framework/DispatcherAccessException.h"

namespace PlexaUnified {

DispatcherAccessException::~DispatcherAccessException() = default;

std::string DispatcherAccessException::getInterfaceName() const {
    return "DispatcherAccessException";
}

}  // namespace PlexaUnified
