/// @file
/// Applies the dispatcher-thread rule on behalf of a service.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

class ServicesDispatcher;

/// Holds the services dispatcher a service checks its updates against.
///
/// ```
///  AccessGuard guard(factory->getServicesDispatcher());
///  guard.check("serviceList", true);  // throws DispatcherAccessException off that thread
/// ```
///
/// Thread-safe: check() may be called from any thread; copies share the dispatcher.
class PLEXA_EXPORT AccessGuard {
public:
    /// Keeps `dispatcher` (may be empty).
    explicit AccessGuard(std::shared_ptr<ServicesDispatcher> dispatcher);

    /// Copyable and movable.
    ///@{
    AccessGuard(const AccessGuard&) = default;
    AccessGuard(AccessGuard&&) noexcept = default;
    AccessGuard& operator=(const AccessGuard&) = default;
    AccessGuard& operator=(AccessGuard&&) noexcept = default;
    ~AccessGuard();
    ///@}

    /// With `enforce` true: returns on the dispatcher thread, otherwise throws
    /// DispatcherAccessExceptionImpl(name); with no dispatcher the access is refused the same
    /// way. With `enforce` false: does nothing.
    void check(std::string name, bool enforce) const;

private:
    std::shared_ptr<ServicesDispatcher> dispatcher_;
};

}  // namespace PlexaUnified
