/// @file
/// The exception interface for an update attempted off the dispatcher thread.
#pragma once

#include <string>

#include "foundation/Export.h"
#include "framework/UnifiedException.h"

namespace PlexaUnified {

/// Thrown when state that may change only on the services dispatcher thread is changed from another
/// thread. The framework throws it as DispatcherAccessExceptionImpl. Thread-safe for concurrent
/// reads; not for a read racing a copy-assignment.
class PLEXA_EXPORT DispatcherAccessException : public virtual UnifiedException {
public:
    DispatcherAccessException() = default;
    /// Copyable and movable.
    ///@{
    DispatcherAccessException(const DispatcherAccessException&) = default;
    DispatcherAccessException(DispatcherAccessException&&) = default;
    DispatcherAccessException& operator=(const DispatcherAccessException&) = default;
    DispatcherAccessException& operator=(DispatcherAccessException&&) = default;
    ~DispatcherAccessException() override;
    ///@}

    /// The name of what was being accessed (may be empty).
    virtual std::string getName() const = 0;

    /// "DispatcherAccessException".
    std::string getInterfaceName() const override;
};

}  // namespace PlexaUnified
