// A reflected property holding a list, with list-change subscriptions.
#include "reflection/ListProperty.h"

namespace PlexaUnified {

ListProperty::ListProperty(const std::string& type, const std::string& propertyName,
                           const bool& readOnly, const bool& primitive)
    : Property(type, propertyName, readOnly, primitive) {}

ListProperty::~ListProperty() = default;

bool ListProperty::isList() {
    return true;
}

}  // namespace PlexaUnified
