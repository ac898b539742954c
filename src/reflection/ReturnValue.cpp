// The result of a reflected read, set or call.
#include "reflection/ReturnValue.h"

#include <utility>

namespace PlexaUnified {

ReturnValue::ReturnValue(std::string returnType) : returnType_(std::move(returnType)) {}

// A null pointer (e.g. from `{}`) stores the empty text, as the std::string overload would.
ReturnValue::ReturnValue(const char* returnType) : returnType_(returnType ? returnType : "") {}

ReturnValue::~ReturnValue() = default;

}  // namespace PlexaUnified
