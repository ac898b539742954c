// AccessGuard: a service's update-access check against the services dispatcher.
#include "framework/AccessGuard.h"

#include <utility>

#include "framework/DispatcherAccessExceptionImpl.h"
#include "framework/ServicesDispatcher.h"

namespace PlexaUnified {

AccessGuard::AccessGuard(std::shared_ptr<ServicesDispatcher> dispatcher)
    : dispatcher_(std::move(dispatcher)) {}

AccessGuard::~AccessGuard() = default;

void AccessGuard::check(std::string name, bool enforce) const {
    if (!enforce)
        return;
    // Without a dispatcher there is no thread that may update: refuse rather than
    // crash.
    if (!dispatcher_)
        throw DispatcherAccessExceptionImpl(std::move(name));
    dispatcher_->ensureUpdateAccess(std::move(name));
}

}  // namespace PlexaUnified
