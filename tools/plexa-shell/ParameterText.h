// Parsing the parameter texts the shell accepts on its command line.
#pragma once

#include <optional>
#include <string>

namespace PlexaShell {

// One parameter of a `-p METHOD=TYPE:NAME:VALUE` option, or of a `set PATH TYPE:VALUE`
// command, split into its texts. TYPE ends at the first single colon, so type names with "::"
// ("std::string", "plexa::SecureString", "list(std::wstring)") need no quoting; NAME ends at the
// next colon; VALUE is the rest, colons included, and may be empty.
struct ParameterText {
    std::string method;  // empty for `set`
    std::string type;
    std::string name;
    std::string value;

    // Parses "METHOD=TYPE:NAME:VALUE". On failure returns nothing and sets `error` to what is
    // wrong with the text.
    static std::optional<ParameterText> parseOption(const std::string& text, std::string& error);

    // Parses "TYPE:VALUE" (the value of `set`); the name is left empty.
    static std::optional<ParameterText> parseTypedValue(const std::string& text,
                                                        std::string& error);
};

}  // namespace PlexaShell
