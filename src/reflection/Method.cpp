// One reflected method (one overload) of an object.
#include "reflection/Method.h"

namespace PlexaUnified {

// Keeps the three descriptive texts of one overload and returns them by value, so changing a
// returned string leaves the text that Methods reads for its key untouched.
Method::Method(const std::string& returnType, const std::string& parameters,
               const std::string& methodName)
    : returnType_(returnType), parameters_(parameters), methodName_(methodName) {}

Method::~Method() = default;

std::string Method::getReturnType() const {
    return returnType_;
}

std::string Method::getParameters() const {
    return parameters_;
}

std::string Method::getMethodName() const {
    return methodName_;
}

}  // namespace PlexaUnified
