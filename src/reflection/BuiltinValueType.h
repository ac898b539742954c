/// @file
/// The built-in value types of reflection, known at compile time: their names and conversions.
#pragma once

#include <string>
#include <string_view>

#include "foundation/Export.h"
#include "foundation/SecureString.h"
#include "reflection/Long.h"

namespace PlexaUnified {

/// BuiltinValueType\<T> describes one built-in value type: `name`, the type text the builder
/// writes and parameter texts use; `alias`, the other name parameter texts may use (empty when
/// none); `separator`, the character between the elements of a list text of the type; `fromText`,
/// the value of a parameter text (the conversion parameter parsing uses: bad texts throw); and
/// `toText`, the text of a value (as a result renders). The type catalogue makes its run-time
/// table from these, and the builder reads `name` at compile time.
///
/// Adding a built-in value type: one specialisation here, its two conversions in
/// BuiltinValueType.cpp, and the type in BuiltinValueTypes (the order of that list is the order
/// in which parameter texts and results are tested).
template <class T>
struct BuiltinValueType;

/// A list of types carried as template arguments (BuiltinValueTypes).
template <class... T>
struct BuiltinTypeList {};

// The specialisations, one per built-in value type; the reference describes them through the
// primary template above.
/// @cond PLEXA_BUILDER_INTERNALS
#define PLEXA_BUILTIN_VALUE_TYPE(Type, Name, Alias, Separator) \
    template <>                                                \
    struct PLEXA_EXPORT BuiltinValueType<Type> {               \
        static constexpr std::string_view name = Name;         \
        static constexpr std::string_view alias = Alias;       \
        static constexpr char separator = Separator;           \
        static Type fromText(const std::string& text);         \
        static std::string toText(const Type& value);          \
    }

PLEXA_BUILTIN_VALUE_TYPE(int, "int", "", ';');
PLEXA_BUILTIN_VALUE_TYPE(unsigned int, "unsigned int", "", ';');
PLEXA_BUILTIN_VALUE_TYPE(float, "float", "", ';');
PLEXA_BUILTIN_VALUE_TYPE(bool, "bool", "", ';');
PLEXA_BUILTIN_VALUE_TYPE(Long, "long", "", ';');
PLEXA_BUILTIN_VALUE_TYPE(char, "char", "", ';');
PLEXA_BUILTIN_VALUE_TYPE(std::string, "string", "std::string", '|');
PLEXA_BUILTIN_VALUE_TYPE(std::wstring, "wstring", "std::wstring", '|');
PLEXA_BUILTIN_VALUE_TYPE(plexa::SecureString, "plexa::SecureString", "securestring", '|');
PLEXA_BUILTIN_VALUE_TYPE(long long, "long long", "", ';');

#undef PLEXA_BUILTIN_VALUE_TYPE
/// @endcond

/// Every built-in value type, in the order parameter texts and results are tested.
using BuiltinValueTypes = BuiltinTypeList<int, unsigned int, float, bool, Long, char, std::string,
                                          std::wstring, plexa::SecureString, long long>;

}  // namespace PlexaUnified
