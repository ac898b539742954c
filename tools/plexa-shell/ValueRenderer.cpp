// How the shell shows a reflected value: a human text, or a typed JSON value.
#include "ValueRenderer.h"

#include "JsonTyping.h"
#include "SecretText.h"
#include "foundation/SecureString.h"
#include "reflection/ReturnValue.h"
#include "reflection/TypeCatalogue.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaShell {

using namespace PlexaUnified;

namespace {

// Renders a value by trying a fixed order of casts: absent, empty and void values first, then the
// secret mask, then the typed forms, and at the end the library's own string conversion. The mask
// has to come before the conversions, or a hidden value would reach the output in plain form. A
// value is secret when it is a typed SecureString or when its return type names one, which also
// catches values held in another C++ class. The value passed to this check must not be null.
bool isSecret(const std::shared_ptr<ReturnValue>& value) {
    return std::dynamic_pointer_cast<TypedReturnValue<plexa::SecureString>>(value) ||
           SecretText::namesSecureString(value->getReturnType());
}

// An object value that carries no object (the renderer's "NULL_SHARED_PTR").
bool isEmptyObject(const std::shared_ptr<ReturnValue>& value) {
    // An object value with a reflector but no business object does not count as empty, so it goes
    // on to the string conversion.
    auto object = std::dynamic_pointer_cast<UntypedObjectReturnValue>(value);
    return object && !object->hasUnifiedBusinessObject() && !object->getReflector();
}

}  // namespace

std::optional<std::string> ValueRenderer::text(const std::shared_ptr<ReturnValue>& value) const {
    if (!value || isEmptyObject(value))
        return "(none)";
    if (std::dynamic_pointer_cast<VoidReturnValue>(value))
        return std::nullopt;
    if (!revealSecrets_ && isSecret(value))
        return SecretText::kMask;
    return TypeCatalogue::renderValue(value);
}

nlohmann::json ValueRenderer::json(const std::shared_ptr<ReturnValue>& value) const {
    if (!value || isEmptyObject(value) || std::dynamic_pointer_cast<VoidReturnValue>(value))
        return nullptr;
    if (!revealSecrets_ && isSecret(value))
        return SecretText::kMask;
    return JsonTyping::of(value);
}

}  // namespace PlexaShell
