// Shorthands for the return values reflected methods and properties answer.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "reflection/ReturnValue.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaSamples {

// A TypedReturnValue<T> holding `value`, typed `type` ("int", "string", ...).
template <typename T>
std::shared_ptr<PlexaUnified::ReturnValue> typedValue(const std::string& type, T value) {
    return std::make_shared<PlexaUnified::TypedReturnValue<T>>(type, std::move(value));
}

// The answer of operations without a result.
inline std::shared_ptr<PlexaUnified::ReturnValue> voidValue() {
    return std::make_shared<PlexaUnified::VoidReturnValue>();
}

}  // namespace PlexaSamples
