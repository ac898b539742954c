/// @file
/// How the reflection builder maps a C++ type to its type text, its parameter and its return value.
#pragma once

#include <cctype>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/SecureString.h"
#include "framework/UnifiedBusinessObject.h"
#include "reflection/ActualParameter.h"
#include "reflection/BuiltinValueType.h"
#include "reflection/DescribedReturnValue.h"
#include "reflection/EnumerationValue.h"
#include "reflection/Long.h"
#include "reflection/ObjectListReturnValue.h"
#include "reflection/ObjectReturnValue.h"
#include "reflection/ReflectedName.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnValue.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UnifiedCallback.h"
#include "reflection/ValueListReturnValue.h"

namespace PlexaUnified {

class StructureTextForm;

/// The text of `value` (a structure of the form's type) in the generated text form `form`.
PLEXA_EXPORT std::string structureTextOf(const StructureTextForm& form, const void* value);

/// The text form of a structure value, as structure\<S>().text(...) recorded it, or else the form
/// structure\<S>().field(...) generated; the empty text until then. Filled while a plug-in
/// registers its reflection, read afterwards.
template <class S>
struct StructureText {
    /// The recorded text form of `value`, or the empty text when none was recorded.
    static std::string of(const S& value) {
        if (const auto& render = function())
            return render(value);
        if (const auto& generated = form())
            return structureTextOf(*generated, &value);
        return std::string();
    }
    /// The recorded renderer (empty until structure\<S>().text(...) sets it).
    static std::function<std::string(const S&)>& function() {
        static std::function<std::string(const S&)> render;
        return render;
    }
    /// The generated text form (empty until structure\<S>().field(...) makes one).
    static std::shared_ptr<const StructureTextForm>& form() {
        static std::shared_ptr<const StructureTextForm> generated;
        return generated;
    }
};

namespace detail {

template <class>
inline constexpr bool kAlwaysFalse = false;

/// The built-in value types and their type texts come from BuiltinValueType (the catalogue's
/// compile-time half).
template <class T>
concept Builtin = requires {
    BuiltinValueType<T>::name;
};

template <class T>
concept Enumeration = std::is_enum_v<T> && NamedReflectedType<T>;

template <class T>
concept BusinessObject = std::is_base_of_v<UnifiedBusinessObject, T> && NamedReflectedType<T>;

template <class T>
concept Callback = std::is_base_of_v<UnifiedCallback, T> && NamedReflectedType<T>;

template <class T>
concept Structure =
    std::is_class_v<T> && NamedReflectedType<T> && !std::is_base_of_v<UnifiedBusinessObject, T> &&
    !std::is_base_of_v<UnifiedCallback, T>;

inline std::string listText(std::string_view element) {
    std::string text = "list(";
    text.append(element).append(")");
    return text;
}

/// "contactService" for "ContactService": the name a reflector gives its object as a parameter.
inline std::string lowerFirst(std::string name) {
    if (!name.empty())
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

/// The pieces of a list text, split at every ";" (an empty text has none, a final ";" adds none).
inline std::vector<std::string> splitAtSemicolons(const std::string& text) {
    std::vector<std::string> pieces;
    std::stringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, ';'))
        pieces.push_back(piece);
    return pieces;
}

}  // namespace detail

/// ReflectedType\<T> describes one C++ value type to the builder: `text()` is its type text,
/// `Parameter` the ActualParameter class its values arrive in, `valid` whether an arrived value
/// suits (`nullable` is true for property sets, where a "null" object clears the property),
/// `value` the C++ value, and `result` the ReturnValue a C++ result is answered with.
///
/// The primary template is for types reflection does not know: using one as a parameter, result
/// or property type stops compilation here, and the compiler's "required from" lines name it.
template <class T>
struct ReflectedType {
    static_assert(detail::kAlwaysFalse<T>,
                  "PlexaUnified reflection does not know this C++ type (it is the T of the "
                  "ReflectedType<T> named above). Reflected types are char, int, unsigned int, "
                  "PlexaUnified::Long (the type \"long\"), float, bool, long long, std::string, "
                  "std::wstring, plexa::SecureString and std::vector of each; void results; and "
                  "plug-in types with a reflected name: give the type a member `static constexpr "
                  "const char* kReflectedName = \"Name\";`, or write "
                  "PLEXA_REFLECTED_NAME_HERE(Type, \"Name\") in its namespace, or "
                  "PLEXA_REFLECTED_NAME(Type, \"Name\") at global scope, then register it with "
                  "reflect<T>() (business "
                  "objects as std::shared_ptr<T>, callbacks), enumeration<E>() or structure<S>().");
};

// The specializations for each kind of type the builder knows follow; they are the builder's
// own machinery, and the reference describes them through the primary template above.
/// @cond PLEXA_REFLECTED_TYPE_SPECIALIZATIONS
template <class T>
requires std::is_same_v<T, long>
struct ReflectedType<T> {
    static_assert(detail::kAlwaysFalse<T>,
                  "PlexaUnified reflection: C++ long is 64-bit here, but the reflected type "
                  "\"long\" is a signed 32-bit integer; use PlexaUnified::Long for \"long\" or "
                  "long long for \"long long\".");
};

template <>
struct ReflectedType<void> {
    static std::string text() { return "VOID"; }
};

/// Built-in scalars: TypedReturnValue\<T> results, ActualParameter\<T> parameters.
template <detail::Builtin T>
struct ReflectedType<T> {
    using Parameter = ActualParameter<T>;
    static constexpr bool kPrimitive = true;
    static std::string text() { return std::string(BuiltinValueType<T>::name); }
    static bool valid(const Parameter&, bool) { return true; }
    static T value(const Parameter& parameter) { return parameter.getParameterValue(); }
    static std::shared_ptr<ReturnValue> result(T value) {
        // From the literal with its length, in a recycled block.
        return TypedReturnValue<T>::make(BuiltinValueType<T>::name, std::move(value));
    }
};

/// Lists of built-ins, taken as std::vector\<T> or as the std::shared_ptr the parameter holds.
template <detail::Builtin T>
struct ReflectedType<std::vector<T>> {
    using Parameter = ActualParameter<std::shared_ptr<std::vector<T>>>;
    static constexpr bool kPrimitive = false;
    static std::string text() { return detail::listText(BuiltinValueType<T>::name); }
    static bool valid(const Parameter& parameter, bool) {
        return parameter.getParameterValue() != nullptr;
    }
    static std::vector<T> value(const Parameter& parameter) {
        return *parameter.getParameterValue();
    }
    static std::shared_ptr<ReturnValue> result(std::vector<T> values) {
        static_assert(!std::is_same_v<T, plexa::SecureString>,
                      "PlexaUnified reflection: a list of plexa::SecureString cannot be a result "
                      "(its text would show the secrets); answer them one by one.");
        return std::make_shared<ValueListReturnValue<T>>(text(), std::move(values));
    }
};

template <detail::Builtin T>
struct ReflectedType<std::shared_ptr<std::vector<T>>> {
    using Parameter = ActualParameter<std::shared_ptr<std::vector<T>>>;
    static constexpr bool kPrimitive = false;
    static std::string text() { return ReflectedType<std::vector<T>>::text(); }
    static bool valid(const Parameter& parameter, bool) {
        return parameter.getParameterValue() != nullptr;
    }
    static std::shared_ptr<std::vector<T>> value(const Parameter& parameter) {
        return parameter.getParameterValue();
    }
    static std::shared_ptr<ReturnValue> result(const std::shared_ptr<std::vector<T>>& values) {
        return ReflectedType<std::vector<T>>::result(values ? *values : std::vector<T>());
    }
};

/// Enumerations registered with enumeration\<E>(): a text naming no value arrives and is refused
/// here, so the member's accepts check fails rather than the parse.
template <detail::Enumeration E>
struct ReflectedType<E> {
    using Parameter = ActualParameter<EnumerationValue<E>>;
    static constexpr bool kPrimitive = false;
    static std::string text() { return std::string(ReflectedName<E>::value); }
    static bool valid(const Parameter& parameter, bool) {
        return parameter.getParameterValue().value.has_value();
    }
    static E value(const Parameter& parameter) { return *parameter.getParameterValue().value; }
    static std::shared_ptr<ReturnValue> result(E value) {
        std::string name = EnumerationTable<E>::nameOf(value);
        auto reflector = ReflectorFactory::GetReflectorForEnum(text(), name);
        return std::make_shared<DescribedReturnValue>(text(), std::move(name),
                                                      std::move(reflector));
    }
};

template <detail::Enumeration E>
struct ReflectedType<std::vector<E>> {
    using Parameter = ActualParameter<std::shared_ptr<std::vector<EnumerationValue<E>>>>;
    static constexpr bool kPrimitive = false;
    static std::string text() { return detail::listText(ReflectedName<E>::value); }
    static bool valid(const Parameter& parameter, bool) {
        auto list = parameter.getParameterValue();
        if (!list)
            return false;
        for (const auto& element : *list)
            if (!element.value)
                return false;
        return true;
    }
    static std::vector<E> value(const Parameter& parameter) {
        std::vector<E> values;
        for (const auto& element : *parameter.getParameterValue())
            values.push_back(*element.value);
        return values;
    }
};

/// Structures registered with structure\<S>().
template <detail::Structure S>
struct ReflectedType<S> {
    using Parameter = ActualParameter<S>;
    static constexpr bool kPrimitive = false;
    static std::string text() { return std::string(ReflectedName<S>::value); }
    static bool valid(const Parameter&, bool) { return true; }
    static S value(const Parameter& parameter) { return parameter.getParameterValue(); }
    static std::shared_ptr<ReturnValue> result(S value) {
        auto reflector =
            ReflectorFactory::GetReflectorForStruct(text(), std::make_shared<S>(value));
        return std::make_shared<DescribedReturnValue>(text(), StructureText<S>::of(value),
                                                      std::move(reflector));
    }
};

template <detail::Structure S>
struct ReflectedType<std::vector<S>> {
    using Parameter = ActualParameter<std::shared_ptr<std::vector<S>>>;
    static constexpr bool kPrimitive = false;
    static std::string text() { return detail::listText(ReflectedName<S>::value); }
    static bool valid(const Parameter& parameter, bool) {
        return parameter.getParameterValue() != nullptr;
    }
    static std::vector<S> value(const Parameter& parameter) {
        return *parameter.getParameterValue();
    }
};

/// Business objects and callbacks, held by std::shared_ptr (or std::weak_ptr as a parameter).
/// A method refuses an empty handle; a property set takes it to clear the property.
template <class T>
requires detail::BusinessObject<T> || detail::Callback<T>
struct ReflectedType<std::shared_ptr<T>> {
    using Parameter = ActualParameter<std::shared_ptr<T>>;
    static constexpr bool kPrimitive = false;
    static std::string text() { return std::string(ReflectedName<T>::value); }
    static bool valid(const Parameter& parameter, bool nullable) {
        return nullable || parameter.getParameterValue() != nullptr;
    }
    static std::shared_ptr<T> value(const Parameter& parameter) {
        return parameter.getParameterValue();
    }
    static std::shared_ptr<ReturnValue> result(std::shared_ptr<T> object) {
        static_assert(detail::BusinessObject<T>,
                      "PlexaUnified reflection: a callback cannot be a result; answer a business "
                      "object or a value.");
        return std::make_shared<ObjectReturnValue>(text(), std::move(object));
    }
};

template <class T>
requires detail::BusinessObject<T> || detail::Callback<T>
struct ReflectedType<std::weak_ptr<T>> {
    using Parameter = ActualParameter<std::shared_ptr<T>>;
    static constexpr bool kPrimitive = false;
    static std::string text() { return std::string(ReflectedName<T>::value); }
    static bool valid(const Parameter& parameter, bool nullable) {
        return nullable || parameter.getParameterValue() != nullptr;
    }
    static std::weak_ptr<T> value(const Parameter& parameter) {
        return parameter.getParameterValue();
    }
};

template <detail::BusinessObject T>
struct ReflectedType<std::vector<std::shared_ptr<T>>> {
    using Parameter = ActualParameter<std::shared_ptr<std::vector<std::shared_ptr<T>>>>;
    static constexpr bool kPrimitive = false;
    static std::string text() { return detail::listText(ReflectedName<T>::value); }
    static bool valid(const Parameter& parameter, bool) {
        return parameter.getParameterValue() != nullptr;
    }
    static std::vector<std::shared_ptr<T>> value(const Parameter& parameter) {
        return *parameter.getParameterValue();
    }
    static std::shared_ptr<ReturnValue> result(const std::vector<std::shared_ptr<T>>& objects) {
        return std::make_shared<ObjectListReturnValue>(
            text(), ObjectListReturnValue::Objects(objects.begin(), objects.end()));
    }
};
/// @endcond

/// The type text of a C++ type as written in a signature (references and const dropped).
template <class T>
std::string reflectedTypeText() {
    return ReflectedType<std::remove_cvref_t<T>>::text();
}

}  // namespace PlexaUnified
