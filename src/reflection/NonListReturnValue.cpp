// The base of every return value that is not a list.
#include "reflection/NonListReturnValue.h"

#include <utility>

namespace PlexaUnified {

NonListReturnValue::NonListReturnValue(std::string returnType)
    : ReturnValue(std::move(returnType)) {}

NonListReturnValue::NonListReturnValue(const char* returnType) : ReturnValue(returnType) {}

NonListReturnValue::~NonListReturnValue() = default;

bool NonListReturnValue::isList() {
    return false;
}

}  // namespace PlexaUnified
