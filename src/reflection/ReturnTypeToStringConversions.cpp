// Rendering any reflected return value as text.
#include "reflection/ReturnTypeToStringConversions.h"

#include "reflection/BuiltinValueType.h"
#include "reflection/TypedReturnValue.h"

namespace PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions {

namespace {

// Renders `value` when it is exactly a TypedReturnValue<T>; answers whether it was.
template <typename T>
bool renderTyped(ReturnValue* value, std::string& text) {
    auto* typed = dynamic_cast<TypedReturnValue<T>*>(value);
    if (typed == nullptr) {
        return false;
    }
    text = BuiltinValueType<T>::toText(typed->getReturnValue());
    return true;
}

// Tries the built-in value types in the order of BuiltinValueTypes.
template <typename... T>
bool renderBuiltin(ReturnValue* value, std::string& text, BuiltinTypeList<T...>) {
    return (renderTyped<T>(value, text) || ...);
}

}  // namespace

std::string GetReturnValueAsString(std::shared_ptr<ReturnValue> value) {
    if (!value) {
        return "GetReturnValueAsString received a NULL pointer to a ReturnValue.";
    }
    ReturnValue* raw = value.get();
    std::string text;
    if (renderBuiltin(raw, text, BuiltinValueTypes{})) {
        return text;
    }
    text = value->getString();
    if (!text.empty()) {
        return text;
    }
    return "Failed to convert the ReturnValue to a string successfully, for ReturnType \"" +
           value->getReturnType() + "\".";
}

}  // namespace PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions
