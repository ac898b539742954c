// How the shell shows a reflected value: a human text, or a typed JSON value.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace PlexaUnified {
class ReturnValue;
}

namespace PlexaShell {

// Text mode shows the library's text form of a value, except that an empty object is "(none)"
// and a void result shows nothing. JSON mode types the value by the form the type catalogue
// holds for its type (JsonTyping: numbers, booleans, strings, objects, arrays, the fields of a
// structure registered with fields); an empty object or a void result is null. Secure strings
// (and lists of them) are "********" in both unless revealed.
//
// Thread-safe: holds only its option.
class ValueRenderer {
public:
    explicit ValueRenderer(bool revealSecrets) : revealSecrets_(revealSecrets) {}

    // The text to print, or nothing for a void result.
    std::optional<std::string> text(const std::shared_ptr<PlexaUnified::ReturnValue>& value) const;
    // The typed JSON value.
    nlohmann::json json(const std::shared_ptr<PlexaUnified::ReturnValue>& value) const;

private:
    bool revealSecrets_;
};

}  // namespace PlexaShell
