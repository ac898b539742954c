// UnifiedExceptionImpl: the general framework exception.
#include "framework/UnifiedExceptionImpl.h"

#include <utility>

namespace PlexaUnified {

// Stores the failure text and hands out copies of it, so text taken from a caught exception
// outlives the exception.
UnifiedExceptionImpl::UnifiedExceptionImpl() = default;

UnifiedExceptionImpl::UnifiedExceptionImpl(std::string message) : message_(std::move(message)) {}

UnifiedExceptionImpl::~UnifiedExceptionImpl() = default;

std::string UnifiedExceptionImpl::getMessage() const {
    return message_;
}

}  // namespace PlexaUnified
