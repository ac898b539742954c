// The base of plug-in return values that carry an object.
#include "reflection/UntypedObjectReturnValue.h"

#include <utility>

#include "framework/UnifiedBusinessObject.h"

namespace PlexaUnified {

// Supplies the defaults for object-carrying values: the type text lives in the base class, and no
// business object is carried until a subclass overrides the getter.
UntypedObjectReturnValue::UntypedObjectReturnValue(std::string returnType)
    : NonListReturnValue(std::move(returnType)) {}

UntypedObjectReturnValue::~UntypedObjectReturnValue() = default;

std::string UntypedObjectReturnValue::getReturnType() {
    return storedReturnType();
}

std::shared_ptr<UnifiedBusinessObject> UntypedObjectReturnValue::getUnifiedBusinessObject() {
    return {};
}

bool UntypedObjectReturnValue::hasUnifiedBusinessObject() {
    // Goes through the virtual getter, so overriding that alone keeps both answers in step.
    return getUnifiedBusinessObject() != nullptr;
}

}  // namespace PlexaUnified
