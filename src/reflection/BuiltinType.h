// One built-in value type of the reflection vocabulary, as the type catalogue lists it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace PlexaUnified {

class FormalParameter;

// A built-in value type: its names, its list separator and how a parameter of it, or of a list
// of it, is made from text. The catalogue owns one constant entry per built-in type for the whole
// time the library is loaded; hosts keep `const BuiltinType*` and compare entries by address.
//
// `name` is the name the reflection builder writes in signatures ("int", "string", "wstring",
// "plexa::SecureString"); `alias` the other name parameter texts may use ("std::string",
// "securestring"), empty when there is none. A list of the type is written "list(" name ")" or
// "list(" alias ")"; its text separates elements with `separator` ('|' for the text types, ';'
// for the others), untrimmed.
//
// `makeValue` and `makeList` make an ActualParameter<T> or ActualParameter<shared_ptr<vector<T>>>
// of the type text, parameter name and value text given, converting as parameter parsing does;
// a text the conversion refuses throws (callers that must not throw catch).
//
// Thread-safety: constant; read from any thread.
struct BuiltinType {
    using Maker = std::shared_ptr<FormalParameter> (*)(const std::string& type,
                                                       const std::string& name,
                                                       const std::string& value);

    std::string_view name;
    std::string_view alias;
    char separator = ';';
    Maker makeValue = nullptr;
    Maker makeList = nullptr;

    // Whether `typeName` is `name` or (when there is one) `alias`, byte for byte.
    [[nodiscard]] bool isNamed(std::string_view typeName) const noexcept {
        return typeName == name || (!alias.empty() && typeName == alias);
    }
};

}  // namespace PlexaUnified
