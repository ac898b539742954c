/// @file
/// One field of a structure registered with fields: its name and its type text.
#pragma once

#include <string>

namespace PlexaUnified {

/// A field of a structure as hosts see it: its name and its type text ("int", "string",
/// "PresenceStatus", ...). A plain value.
struct StructureFieldType {
    /// The field's name, as registered.
    std::string name;
    /// The field's type text.
    std::string type;
};

}  // namespace PlexaUnified
