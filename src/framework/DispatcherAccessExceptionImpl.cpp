// DispatcherAccessExceptionImpl: the refused update access.
#include "framework/DispatcherAccessExceptionImpl.h"

#include <utility>

namespace PlexaUnified {

// The base is initialised before name_, so the message is composed while name still holds its
// text; only afterwards is the text moved into the member.
DispatcherAccessExceptionImpl::DispatcherAccessExceptionImpl(std::string name)
    : UnifiedExceptionImpl("An illegal attempt to access " + name +
                           " was made from a non dispatcher thread"),
      name_(std::move(name)) {}

DispatcherAccessExceptionImpl::~DispatcherAccessExceptionImpl() = default;

std::string DispatcherAccessExceptionImpl::getName() const {
    return name_;
}

}  // namespace PlexaUnified
