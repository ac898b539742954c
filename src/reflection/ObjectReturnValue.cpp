// The return value that carries one business object.
#include "reflection/ObjectReturnValue.h"

#include <utility>

#include "framework/UnifiedBusinessObject.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ToStringConversions.h"

namespace PlexaUnified {

// Wraps one business object, or none, and derives its text and reflector from that handle on each
// call instead of storing them.
ObjectReturnValue::ObjectReturnValue(std::string type,
                                     std::shared_ptr<UnifiedBusinessObject> object)
    : UntypedObjectReturnValue(std::move(type)), object_(std::move(object)) {}

ObjectReturnValue::~ObjectReturnValue() = default;

std::string ObjectReturnValue::getString() {
    return ReflectionTypeConversion::ToStringConversions::objectReturnTypeAsString(object_);
}

std::shared_ptr<Reflector> ObjectReturnValue::getReflector() {
    // An empty handle stops here, so the factory is asked only about a real object; getString has
    // no such test and passes the empty handle to the conversion.
    if (!object_)
        return {};
    return ReflectorFactory::GetReflector(object_);
}

std::shared_ptr<UnifiedBusinessObject> ObjectReturnValue::getUnifiedBusinessObject() {
    return object_;
}

}  // namespace PlexaUnified
