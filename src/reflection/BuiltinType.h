/// @file
/// One built-in value type of the reflection vocabulary, as the type catalogue lists it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace PlexaUnified {

class FormalParameter;

/// A built-in value type: its names, its list separator and how a parameter of it, or of a list
/// of it, is made from text. The catalogue owns one constant entry per built-in type for the whole
/// time the library is loaded; hosts keep `const BuiltinType*` and compare entries by address. A
/// list of the type is written "list(" name ")" or "list(" alias ")".
///
/// Thread-safety: constant; read from any thread.
struct BuiltinType {
    /// Makes a parameter of the type text, parameter name and value text given, converting as
    /// parameter parsing does; a text the conversion refuses throws (callers that must not throw
    /// catch).
    using Maker = std::shared_ptr<FormalParameter> (*)(const std::string& type,
                                                       const std::string& name,
                                                       const std::string& value);

    /// The name the reflection builder writes in signatures ("int", "string", "wstring",
    /// "plexa::SecureString").
    std::string_view name;
    /// The other name parameter texts may use ("std::string", "securestring"), empty when there
    /// is none.
    std::string_view alias;
    /// What separates the elements of a list text of the type, untrimmed: '|' for the text types,
    /// ';' for the others.
    char separator = ';';
    /// Makes an ActualParameter\<T> of the type (see Maker).
    Maker makeValue = nullptr;
    /// Makes an ActualParameter\<shared_ptr\<vector\<T>>> of a list text of the type (see Maker).
    Maker makeList = nullptr;

    /// Whether `typeName` is `name` or (when there is one) `alias`, byte for byte.
    [[nodiscard]] bool isNamed(std::string_view typeName) const noexcept {
        return typeName == name || (!alias.empty() && typeName == alias);
    }
};

}  // namespace PlexaUnified
