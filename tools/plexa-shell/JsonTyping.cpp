// The shell's JSON form of each kind of type, attached to the type catalogue.
#include "JsonTyping.h"

#include <mutex>
#include <string>

#include "foundation/SecureString.h"
#include "framework/UnifiedBusinessObject.h"
#include "reflection/BuiltinType.h"
#include "reflection/ListReturnValue.h"
#include "reflection/Long.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReturnValue.h"
#include "reflection/StructureLayout.h"
#include "reflection/TypeCatalogue.h"
#include "reflection/TypeDescription.h"
#include "reflection/TypeForms.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"
#include "reflection/ValueListReturnValue.h"

namespace PlexaShell {

namespace {

using namespace PlexaUnified;

nlohmann::json textOf(const std::shared_ptr<ReturnValue>& value, const TypeDescription&) {
    return TypeCatalogue::renderValue(value);
}

// One element of a built-in type as JSON.
template <typename T>
nlohmann::json element(const T& value) {
    if constexpr (std::is_same_v<T, Long>)
        return static_cast<std::int32_t>(value);
    else if constexpr (std::is_same_v<T, char>)
        return std::string(1, value);
    else
        return value;
}

template <typename T>
nlohmann::json scalar(const std::shared_ptr<ReturnValue>& value, const TypeDescription& type) {
    auto typed = std::dynamic_pointer_cast<TypedReturnValue<T>>(value);
    return typed ? element<T>(typed->getReturnValue()) : textOf(value, type);
}

template <typename T>
nlohmann::json list(const std::shared_ptr<ReturnValue>& value, const TypeDescription& type) {
    auto typed = std::dynamic_pointer_cast<ValueListReturnValue<T>>(value);
    if (!typed)
        return textOf(value, type);
    nlohmann::json array = nlohmann::json::array();
    for (const auto& item : typed->values()) {
        if constexpr (std::is_same_v<T, bool>)
            array.push_back(static_cast<bool>(item));
        else
            array.push_back(element<T>(item));
    }
    return array;
}

nlohmann::json objectJson(const std::shared_ptr<UnifiedBusinessObject>& object) {
    if (!object)
        return nullptr;
    return {{"type", object->getInterfaceName()}, {"guid", object->getGuid()}};
}

nlohmann::json businessObject(const std::shared_ptr<ReturnValue>& value,
                              const TypeDescription& type) {
    auto object = std::dynamic_pointer_cast<UntypedObjectReturnValue>(value);
    if (!object)
        return textOf(value, type);
    return object->hasUnifiedBusinessObject() ? objectJson(object->getUnifiedBusinessObject())
                                              : nullptr;
}

nlohmann::json businessObjectList(const std::shared_ptr<ReturnValue>& value,
                                  const TypeDescription& type) {
    auto list = std::dynamic_pointer_cast<ListReturnValue>(value);
    if (!list)
        return textOf(value, type);
    const auto objects = list->getUnifiedBusinessObjects();
    if (objects.empty() && list->size() != 0)
        return textOf(value, type);
    nlohmann::json array = nlohmann::json::array();
    for (const auto& object : objects)
        array.push_back(objectJson(object));
    return array;
}

// A structure registered with fields: its fields, each typed by its own form.
nlohmann::json structure(const std::shared_ptr<ReturnValue>& value, const TypeDescription& type) {
    auto reflector = value->getReflector();
    if (!type.layout || !reflector)
        return textOf(value, type);
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& field : type.layout->fields) {
        auto property = reflector->Properties()->getProperty(field.name);
        auto fieldValue = property ? property->getValue() : nullptr;
        fields[field.name] = fieldValue ? JsonTyping::of(fieldValue) : nlohmann::json();
    }
    return fields;
}

// The form of a built-in value type and the form of its lists, by the built-in's name.
struct BuiltinForms {
    const char* name;
    JsonTyping::Encoder value;
    JsonTyping::Encoder list;
};

const BuiltinForms kBuiltins[] = {
    {"int", scalar<int>, list<int>},
    {"unsigned int", scalar<unsigned int>, list<unsigned int>},
    {"float", scalar<float>, list<float>},
    {"bool", scalar<bool>, list<bool>},
    {"long", scalar<Long>, list<Long>},
    {"char", scalar<char>, list<char>},
    {"string", scalar<std::string>, list<std::string>},
    {"long long", scalar<long long>, list<long long>},
};

// A list of built-ins by its element's list form; the text for elements the shell does not type.
nlohmann::json builtinList(const std::shared_ptr<ReturnValue>& value, const TypeDescription& type) {
    for (const auto& forms : kBuiltins) {
        if (type.builtin && type.builtin->name == forms.name)
            return forms.list(value, type);
    }
    return textOf(value, type);
}

}  // namespace

void JsonTyping::attach() {
    static std::once_flag once;
    std::call_once(once, [] {
        TypeForms<JsonTyping> forms;
        for (const auto& builtin : kBuiltins)
            forms.forBuiltin(builtin.name, {builtin.value});
        forms.forKind(TypeKind::BuiltinList, {builtinList})
            .forKind(TypeKind::BusinessObject, {businessObject})
            .forKind(TypeKind::BusinessObjectList, {businessObjectList})
            .forKind(TypeKind::Structure, {structure});
        TypeCatalogue::attach(std::move(forms));
    });
}

nlohmann::json JsonTyping::of(const std::shared_ptr<ReturnValue>& value) {
    const TypeDescription type = TypeCatalogue::describe(value->getReturnType());
    if (const JsonTyping* form = TypeCatalogue::formOf<JsonTyping>(type))
        return form->encode(value, type);
    // Objects whose type text the catalogue does not know still carry their object.
    if (std::dynamic_pointer_cast<UntypedObjectReturnValue>(value))
        return businessObject(value, type);
    if (std::dynamic_pointer_cast<ListReturnValue>(value))
        return businessObjectList(value, type);
    // wstring, secure strings (revealed), enumerations and plug-in values as their text.
    return textOf(value, type);
}

}  // namespace PlexaShell
