// The return value that carries a list of business objects.
#include "reflection/ObjectListReturnValue.h"

#include <utility>

#include "framework/UnifiedBusinessObject.h"
#include "reflection/ToStringConversions.h"

namespace PlexaUnified {

// Holds a fixed vector of business objects and answers text, elements and count from it, replacing
// the empty defaults of the base.
ObjectListReturnValue::ObjectListReturnValue(std::string type, Objects objects)
    : ListReturnValue(std::move(type)), objects_(std::move(objects)) {}

ObjectListReturnValue::~ObjectListReturnValue() = default;

std::string ObjectListReturnValue::getString() {
    std::string text = "[";
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        // The separator precedes each element except the first, so nothing has to be trimmed at
        // the end; two elements get one separator.
        if (i > 0)
            text += ", ";
        text +=
            ReflectionTypeConversion::ToStringConversions::objectReturnTypeAsString(objects_[i]);
    }
    return text + "]";
}

std::shared_ptr<Reflector> ObjectListReturnValue::getReflector() {
    return {};
}

ObjectListReturnValue::Objects ObjectListReturnValue::getUnifiedBusinessObjects() {
    return objects_;
}

// Reads the vector directly, whereas the base version would copy the whole list, touching every
// reference count, just to count it.
int ObjectListReturnValue::size() {
    return static_cast<int>(objects_.size());
}

}  // namespace PlexaUnified
