/// @file
/// The exception services throw when the caller lacks a capability.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "framework/CapabilitiesException.h"
#include "framework/UnifiedExceptionImpl.h"

namespace PlexaUnified {

/// A CapabilitiesException naming the capability required.
/// Copies carry the message and the capability; the enable_shared_from_this part is never copied,
/// so
/// an exception thrown by value has an empty weak self-reference.
/// Thread-safe for concurrent reads; not for a read racing a copy-assignment.
class PLEXA_EXPORT CapabilitiesExceptionImpl
    : public UnifiedExceptionImpl,
      public CapabilitiesException,
      public std::enable_shared_from_this<CapabilitiesExceptionImpl> {
public:
    /// Message: "Requested operation requires the " + capability + " capability".
    explicit CapabilitiesExceptionImpl(std::string capability);

    /// Copyable and movable.
    ///@{
    CapabilitiesExceptionImpl(const CapabilitiesExceptionImpl&) = default;
    CapabilitiesExceptionImpl(CapabilitiesExceptionImpl&&) = default;
    CapabilitiesExceptionImpl& operator=(const CapabilitiesExceptionImpl&) = default;
    CapabilitiesExceptionImpl& operator=(CapabilitiesExceptionImpl&&) = default;
    ~CapabilitiesExceptionImpl() override;
    ///@}

    /// A copy of the capability given at construction.
    std::string getCapability() const override;

private:
    std::string capability_;
};

}  // namespace PlexaUnified
