// One shell command as parsed from the command line, a script line or the prompt.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SecretText.h"

namespace PlexaShell {

// What the user asked for; which fields are used depends on `name`. Its texts may hold a secure
// string's clear text: the destructor wipes them.
struct Command {
    Command() = default;
    Command(const Command&) = default;
    Command& operator=(const Command&) = default;
    ~Command() {
        SecretText::wipe(path);
        for (auto& parameter : parameters)
            SecretText::wipe(parameter);
        SecretText::wipe(value);
        SecretText::wipe(target);
    }

    std::string name;                     // "libraries", "introspect", "call", "get", "set", ...
    std::string path;                     // introspect, call, get, set, monitor
    std::vector<std::string> parameters;  // -p METHOD=TYPE:NAME:VALUE
    std::string value;                    // set: TYPE:VALUE
    std::optional<int> count;             // monitor --count
    std::optional<double> timeout;        // monitor --timeout, in seconds
    std::string action;                   // feature: start, stop, status, deps
    std::string target;                   // feature: ID; auth: ID or NAME
};

}  // namespace PlexaShell
