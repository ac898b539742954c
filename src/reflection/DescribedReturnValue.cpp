// A value of a plug-in type with its text and its reflector.
#include "reflection/DescribedReturnValue.h"

#include <utility>

#include "reflection/Reflector.h"

namespace PlexaUnified {

// Carries a value's type, text and reflector from construction to the getters: the type goes to
// the base class, the other two stay here, and the getters hand out copies.
DescribedReturnValue::DescribedReturnValue(std::string type, std::string text,
                                           std::shared_ptr<Reflector> reflector)
    : NonListReturnValue(std::move(type)),
      text_(std::move(text)),
      reflector_(std::move(reflector)) {}

DescribedReturnValue::~DescribedReturnValue() = default;

std::string DescribedReturnValue::getReturnType() {
    return storedReturnType();
}

std::string DescribedReturnValue::getString() {
    return text_;
}

// The caller shares ownership, so the reflector can outlive this value.
std::shared_ptr<Reflector> DescribedReturnValue::getReflector() {
    return reflector_;
}

}  // namespace PlexaUnified
