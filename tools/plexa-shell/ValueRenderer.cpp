// How the shell shows a reflected value: a human text, or a typed JSON value.
#include "ValueRenderer.h"

#include "SecretText.h"
#include "foundation/SecureString.h"
#include "framework/UnifiedBusinessObject.h"
#include "reflection/ListReturnValue.h"
#include "reflection/Long.h"
#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/ReturnValue.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"
#include "reflection/ValueListReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaShell {

using namespace PlexaUnified;
using ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString;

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

// A null pointer becomes JSON null, so a null element in a list keeps its position.
nlohmann::json objectJson(const std::shared_ptr<UnifiedBusinessObject>& object) {
    if (!object)
        return nullptr;
    return {{"type", object->getInterfaceName()}, {"guid", object->getGuid()}};
}

// Succeeds only when the value holds exactly T; an int is not accepted as a long long. On a miss
// json is left untouched, which lets json() chain these calls with || on one variable.
template <typename T>
bool typedJson(const std::shared_ptr<ReturnValue>& value, nlohmann::json& json) {
    auto typed = std::dynamic_pointer_cast<TypedReturnValue<T>>(value);
    if (!typed)
        return false;
    if constexpr (std::is_same_v<T, Long>)
        json = static_cast<std::int32_t>(typed->getReturnValue());
    else
        json = typed->getReturnValue();
    return true;
}

// A list of built-in values as a JSON array of typed elements.
template <typename T>
bool valueListJson(const std::shared_ptr<ReturnValue>& value, nlohmann::json& json) {
    auto list = std::dynamic_pointer_cast<ValueListReturnValue<T>>(value);
    if (!list)
        return false;
    // Set before the loop so that an empty list gives [] and not null.
    json = nlohmann::json::array();
    for (const auto& element : list->values()) {
        // A plain char would be stored as a JSON number, hence the one-character string. The bool
        // cast yields a real bool even if the container hands out proxy elements, as
        // std::vector<bool> can.
        if constexpr (std::is_same_v<T, Long>)
            json.push_back(static_cast<std::int32_t>(element));
        else if constexpr (std::is_same_v<T, char>)
            json.push_back(std::string(1, element));
        else if constexpr (std::is_same_v<T, bool>)
            json.push_back(static_cast<bool>(element));
        else
            json.push_back(element);
    }
    return true;
}

}  // namespace

std::optional<std::string> ValueRenderer::text(const std::shared_ptr<ReturnValue>& value) const {
    if (!value || isEmptyObject(value))
        return "(none)";
    // No text at all differs from an empty string, which is still a value to print.
    if (std::dynamic_pointer_cast<VoidReturnValue>(value))
        return std::nullopt;
    if (!revealSecrets_ && isSecret(value))
        return SecretText::kMask;
    return GetReturnValueAsString(value);
}

nlohmann::json ValueRenderer::json(const std::shared_ptr<ReturnValue>& value) const {
    if (!value || isEmptyObject(value) || std::dynamic_pointer_cast<VoidReturnValue>(value))
        return nullptr;
    if (!revealSecrets_ && isSecret(value))
        return SecretText::kMask;
    nlohmann::json json;
    // The chain stops at the first type that matches, and that call has already filled json.
    if (typedJson<int>(value, json) || typedJson<unsigned int>(value, json) ||
        typedJson<Long>(value, json) || typedJson<long long>(value, json) ||
        typedJson<float>(value, json) || typedJson<bool>(value, json) ||
        typedJson<std::string>(value, json))
        return json;
    // Kept out of the typedJson chain because assigning a char to JSON would give its numeric
    // code.
    if (auto typed = std::dynamic_pointer_cast<TypedReturnValue<char>>(value))
        return std::string(1, typed->getReturnValue());
    if (auto object = std::dynamic_pointer_cast<UntypedObjectReturnValue>(value)) {
        if (object->hasUnifiedBusinessObject())
            return objectJson(object->getUnifiedBusinessObject());
    }
    if (valueListJson<int>(value, json) || valueListJson<unsigned int>(value, json) ||
        valueListJson<Long>(value, json) || valueListJson<long long>(value, json) ||
        valueListJson<float>(value, json) || valueListJson<bool>(value, json) ||
        valueListJson<char>(value, json) || valueListJson<std::string>(value, json))
        return json;
    if (auto list = std::dynamic_pointer_cast<ListReturnValue>(value)) {
        const auto objects = list->getUnifiedBusinessObjects();
        // A list of size 0 gives []. A list of size 3 that yields no business objects holds
        // something else, so it falls through to the text form rather than being shown as empty.
        if (!objects.empty() || list->size() == 0) {
            json = nlohmann::json::array();
            for (const auto& object : objects)
                json.push_back(objectJson(object));
            return json;
        }
    }
    // wstring and secure strings (revealed) as UTF-8 text, plug-in values as their own text.
    return GetReturnValueAsString(value);
}

}  // namespace PlexaShell
