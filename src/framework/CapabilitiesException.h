/// @file
/// The exception interface for an operation that needs a capability the caller lacks.
#pragma once

#include <string>

#include "foundation/Export.h"
#include "framework/UnifiedException.h"

namespace PlexaUnified {

/// Thrown by services when the requested operation needs a capability the caller does not have.
/// Services throw it as CapabilitiesExceptionImpl. Thread-safe for concurrent reads; not for a read
/// racing a copy-assignment.
class PLEXA_EXPORT CapabilitiesException : public virtual UnifiedException {
public:
    CapabilitiesException() = default;
    /// Copyable and movable.
    ///@{
    CapabilitiesException(const CapabilitiesException&) = default;
    CapabilitiesException(CapabilitiesException&&) = default;
    CapabilitiesException& operator=(const CapabilitiesException&) = default;
    CapabilitiesException& operator=(CapabilitiesException&&) = default;
    ~CapabilitiesException() override;
    ///@}

    /// The capability the operation requires.
    virtual std::string getCapability() const = 0;

    /// "CapabilitiesException".
    std::string getInterfaceName() const override;
};

}  // namespace PlexaUnified
