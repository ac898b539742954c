/// @file
/// The exception the services dispatcher throws for an update off its thread.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "framework/DispatcherAccessException.h"
#include "framework/UnifiedExceptionImpl.h"

namespace PlexaUnified {

/// A DispatcherAccessException naming what was accessed. ServicesDispatcher::ensureUpdateAccess
/// throws it by value. Copies carry the message and the name; the enable_shared_from_this part is
/// never copied, so an exception thrown by value has an empty weak self-reference. Thread-safe for
/// concurrent reads; not for a read racing a copy-assignment.
class PLEXA_EXPORT DispatcherAccessExceptionImpl
    : public UnifiedExceptionImpl,
      public DispatcherAccessException,
      public std::enable_shared_from_this<DispatcherAccessExceptionImpl> {
public:
    /// Message: "An illegal attempt to access " + name + " was made from a non dispatcher thread".
    explicit DispatcherAccessExceptionImpl(std::string name);

    /// Copyable and movable.
    ///@{
    DispatcherAccessExceptionImpl(const DispatcherAccessExceptionImpl&) = default;
    DispatcherAccessExceptionImpl(DispatcherAccessExceptionImpl&&) = default;
    DispatcherAccessExceptionImpl& operator=(const DispatcherAccessExceptionImpl&) = default;
    DispatcherAccessExceptionImpl& operator=(DispatcherAccessExceptionImpl&&) = default;
    ~DispatcherAccessExceptionImpl() override;
    ///@}

    /// A copy of the name given at construction.
    std::string getName() const override;

private:
    std::string name_;
};

}  // namespace PlexaUnified
