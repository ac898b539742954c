// Rendering any reflected return value as text.
#include "reflection/ReturnTypeToStringConversions.h"

#include "reflection/ToStringConversions.h"
#include "reflection/TypedReturnValue.h"

namespace PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions {

namespace {

// Renders `value` when it is exactly a TypedReturnValue<T>; answers whether it was.
template <typename T>
bool renderTyped(ReturnValue* value, std::string& text) {
    // The cast tells instantiations apart, so a TypedReturnValue<int> is not taken for a
    // TypedReturnValue<long long>. On a mismatch `text` stays untouched for the next try.
    auto* typed = dynamic_cast<TypedReturnValue<T>*>(value);
    if (typed == nullptr) {
        return false;
    }
    text = ToStringConversions::primitiveReturnTypeAsString(typed->getReturnValue());
    return true;
}

}  // namespace

std::string GetReturnValueAsString(std::shared_ptr<ReturnValue> value) {
    if (!value) {
        return "GetReturnValueAsString received a NULL pointer to a ReturnValue.";
    }
    ReturnValue* raw = value.get();
    std::string text;
    // The chain stops at the first type that matches. Success is the returned bool and not the
    // text, so a std::string value of "" is returned as "" and does not fall through to the
    // failure message below.
    if (renderTyped<int>(raw, text) || renderTyped<unsigned int>(raw, text) ||
        renderTyped<float>(raw, text) || renderTyped<bool>(raw, text) ||
        renderTyped<Long>(raw, text) || renderTyped<char>(raw, text) ||
        renderTyped<std::string>(raw, text) || renderTyped<std::wstring>(raw, text) ||
        renderTyped<plexa::SecureString>(raw, text) || renderTyped<long long>(raw, text)) {
        return text;
    }
    // Reached only by values outside the ten scalar types, such as plug-in lists and objects,
    // whose empty text is treated as having no text form.
    text = value->getString();
    if (!text.empty()) {
        return text;
    }
    return "Failed to convert the ReturnValue to a string successfully, for ReturnType \"" +
           value->getReturnType() + "\".";
}

}  // namespace PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions
