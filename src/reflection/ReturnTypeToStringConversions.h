/// @file
/// Rendering any reflected return value as text.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {
class ReturnValue;
}

namespace PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions {

/// The text of a return value:
/// - an empty handle gives "GetReturnValueAsString received a NULL pointer to a ReturnValue.";
/// - a `TypedReturnValue<T>` of one of the ten scalar types is rendered from its value (see
///   ToStringConversions);
/// - any other value gives its own `getString()`, or, when that is empty, "Failed to convert the
///   ReturnValue to a string successfully, for ReturnType \"<its getReturnType()>\".".
/// Nothing is caught: an exception from the value's own operations or from a conversion passes
/// through. Stateless and reentrant.
PLEXA_EXPORT std::string GetReturnValueAsString(std::shared_ptr<ReturnValue> value);

}  // namespace PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions
