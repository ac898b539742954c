// One reflected property of an object.
#include "reflection/Property.h"

namespace PlexaUnified {

// Stores the type, name and two flags that describe a property; value access is left to
// subclasses.
Property::Property(const std::string& type, const std::string& propertyName, const bool& readOnly,
                   const bool& primitive)
    : type_(type), propertyName_(propertyName), readOnly_(readOnly), primitive_(primitive) {}

Property::~Property() = default;

std::string Property::getType() const {
    return type_;
}

std::string Property::getPropertyName() const {
    return propertyName_;
}

bool Property::isReadOnly() const {
    return readOnly_;
}

// ListProperty overrides this to answer true, while MutableListProperty inherits false, so the
// answer alone does not rule out a list.
bool Property::isList() {
    return false;
}

bool Property::isPrimitive() {
    return primitive_;
}

}  // namespace PlexaUnified
