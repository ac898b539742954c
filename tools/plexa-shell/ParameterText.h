// Parsing the parameter texts the shell accepts on its command line.
#pragma once

#include <string>

#include "Result.h"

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

    // Parses "METHOD=TYPE:NAME:VALUE". A bad-input failure says what is wrong with the text,
    // quoting it with any secure value masked.
    static Result<ParameterText> parseOption(const std::string& text);

    // Parses "TYPE:VALUE" (the value of `set`); the name is left empty.
    static Result<ParameterText> parseTypedValue(const std::string& text);
};

}  // namespace PlexaShell
