// The shell's JSON form of each kind of type, attached to the type catalogue.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

namespace PlexaUnified {
class ReturnValue;
struct TypeDescription;
}  // namespace PlexaUnified

namespace PlexaShell {

// How a value of one type becomes a typed JSON value: numbers, booleans and strings for the
// built-ins, {"type": interface, "guid": guid} for a business object, an array for a list of
// built-ins or of objects, the value's name for an enumeration, an object of the fields for a
// structure registered with fields, and the value's text for anything else. The forms are
// attached to the catalogue once (attach()); a plug-in type needs no entry here, its kind's form
// serves it.
//
// Thread-safe after attach(): the forms are constant.
struct JsonTyping {
    using Encoder = nlohmann::json (*)(const std::shared_ptr<PlexaUnified::ReturnValue>& value,
                                       const PlexaUnified::TypeDescription& type);
    // The JSON of a value of the type.
    Encoder encode = nullptr;

    // Attaches the shell's forms to the catalogue; call once before values are typed.
    static void attach();
    // The typed JSON of `value` (which is neither empty nor void nor a secret to mask): by the
    // form the catalogue finds for its return type, else its text.
    static nlohmann::json of(const std::shared_ptr<PlexaUnified::ReturnValue>& value);
};

}  // namespace PlexaShell
