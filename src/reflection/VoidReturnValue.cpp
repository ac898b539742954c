// The return value of an operation without a result.
#include "reflection/VoidReturnValue.h"

namespace PlexaUnified {

namespace {
const char* const kVoid = "VOID";
}

VoidReturnValue::VoidReturnValue() : NonListReturnValue(kVoid) {}

VoidReturnValue::~VoidReturnValue() = default;

std::string VoidReturnValue::getReturnType() {
    return kVoid;
}

std::string VoidReturnValue::getString() {
    return kVoid;
}

std::shared_ptr<Reflector> VoidReturnValue::getReflector() {
    return {};
}

std::string VoidReturnValue::getReturnValue() const {
    return kVoid;
}

}  // namespace PlexaUnified
