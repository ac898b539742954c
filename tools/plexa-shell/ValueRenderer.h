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
// and a void result shows nothing. JSON mode gives numbers, booleans and strings their JSON
// types, an object {"type": interface, "guid": guid}, an empty object or a void result null, a
// list of objects an array of those objects and a list of built-in values (ValueListReturnValue)
// an array of typed elements; any other list keeps the plug-in's text. Secure strings (and lists
// of them) are "********" in both unless revealed.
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
