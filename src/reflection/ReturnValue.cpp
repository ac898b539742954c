// The result of a reflected read, set or call.
#include "reflection/ReturnValue.h"

#include <utility>

namespace PlexaUnified {

ReturnValue::ReturnValue(std::string returnType) : returnType_(std::move(returnType)) {}

ReturnValue::ReturnValue(const char* returnType) : returnType_(returnType) {}

ReturnValue::~ReturnValue() = default;

}  // namespace PlexaUnified
