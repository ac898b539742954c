// The base of plug-in return values that are lists.
#include "reflection/ListReturnValue.h"

#include <utility>

#include "framework/UnifiedBusinessObject.h"

namespace PlexaUnified {

// Supplies the fallback behaviour of a list result: no business objects, and a size derived from
// the object list.
ListReturnValue::ListReturnValue(std::string returnType) : ReturnValue(std::move(returnType)) {}

ListReturnValue::~ListReturnValue() = default;

bool ListReturnValue::isList() {
    return true;
}

std::string ListReturnValue::getReturnType() {
    return storedReturnType();
}

std::vector<std::shared_ptr<UnifiedBusinessObject>> ListReturnValue::getUnifiedBusinessObjects() {
    return {};
}

int ListReturnValue::size() {
    // The call is virtual, so a subclass overriding only getUnifiedBusinessObjects gets a matching
    // count; a list of plain values reports 0 unless it overrides size too.
    return static_cast<int>(getUnifiedBusinessObjects().size());
}

}  // namespace PlexaUnified
