// Test helper: the parameter type names the reflection vocabulary knows built in.
#pragma once

#include <string>
#include <vector>

namespace plexatest {

// Every built-in type name GetFormalParameterFromStrings accepts, the scalar types first, then
// their lists, each type under both of its spellings. Shared by the stress tests and the fuzz
// targets; the conversion suite keeps its own list on purpose, so that a name dropped here or
// from the parser shows. Header-only: the fuzz build has no test library.
inline const std::vector<std::string>& builtInTypeNames() {
    static const std::vector<std::string> names = {"int",
                                                   "unsigned int",
                                                   "float",
                                                   "bool",
                                                   "long",
                                                   "char",
                                                   "std::string",
                                                   "string",
                                                   "std::wstring",
                                                   "wstring",
                                                   "plexa::SecureString",
                                                   "securestring",
                                                   "long long",
                                                   "list(int)",
                                                   "list(unsigned int)",
                                                   "list(float)",
                                                   "list(bool)",
                                                   "list(long)",
                                                   "list(char)",
                                                   "list(std::string)",
                                                   "list(string)",
                                                   "list(std::wstring)",
                                                   "list(wstring)",
                                                   "list(plexa::SecureString)",
                                                   "list(securestring)",
                                                   "list(long long)"};
    return names;
}

}  // namespace plexatest
