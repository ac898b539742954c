/// @file
/// The general framework exception: a message and nothing else.
#pragma once

#include <string>

#include "foundation/Export.h"
#include "framework/UnifiedException.h"

namespace PlexaUnified {

/// A UnifiedException carrying a message text. Also the common implementation base of the
/// other exception families' Impl classes.
/// Thread-safe for concurrent reads; not for a read racing a copy-assignment.
class PLEXA_EXPORT UnifiedExceptionImpl : public virtual UnifiedException {
public:
    /// An empty message.
    UnifiedExceptionImpl();
    /// The given message, unchanged.
    explicit UnifiedExceptionImpl(std::string message);

    /// Copyable and movable.
    ///@{
    UnifiedExceptionImpl(const UnifiedExceptionImpl&) = default;
    UnifiedExceptionImpl(UnifiedExceptionImpl&&) = default;
    UnifiedExceptionImpl& operator=(const UnifiedExceptionImpl&) = default;
    UnifiedExceptionImpl& operator=(UnifiedExceptionImpl&&) = default;
    ~UnifiedExceptionImpl() override;
    ///@}

    /// A copy of the message.
    std::string getMessage() const override;

private:
    std::string message_;
};

}  // namespace PlexaUnified
