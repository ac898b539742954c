// The base of plug-in return values that carry an object.
#include "reflection/UntypedObjectReturnValue.h"

#include <utility>

namespace PlexaUnified {

UntypedObjectReturnValue::UntypedObjectReturnValue(std::string returnType)
    : NonListReturnValue(std::move(returnType)) {}

UntypedObjectReturnValue::~UntypedObjectReturnValue() = default;

std::string UntypedObjectReturnValue::getReturnType() {
    return storedReturnType();
}

}  // namespace PlexaUnified
