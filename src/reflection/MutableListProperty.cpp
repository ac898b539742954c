// A reflected property holding a list of mutable objects.
#include "reflection/MutableListProperty.h"

namespace PlexaUnified {

MutableListProperty::MutableListProperty(const std::string& type, const std::string& propertyName,
                                         const bool& readOnly, const bool& primitive)
    : Property(type, propertyName, readOnly, primitive) {}

MutableListProperty::~MutableListProperty() = default;

}  // namespace PlexaUnified
