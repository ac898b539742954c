// The base of plug-in return values that are lists.
#include "reflection/ListReturnValue.h"

#include <utility>

namespace PlexaUnified {

ListReturnValue::ListReturnValue(std::string returnType) : ReturnValue(std::move(returnType)) {}

ListReturnValue::~ListReturnValue() = default;

bool ListReturnValue::isList() {
    return true;
}

std::string ListReturnValue::getReturnType() {
    return storedReturnType();
}

}  // namespace PlexaUnified
