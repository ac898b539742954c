// BusPaths: the bridge's object paths and the names of the standard interfaces it serves.
#pragma once

#include <string>

namespace PlexaUnified::Bus::BusPaths {

inline const std::string kRoot = "/org/plexa/Unified";
inline const std::string kObjects = "/org/plexa/Unified/objects";
inline const std::string kBridgeInterface = "org.plexa.Unified.Bridge";
inline const std::string kDiagnosticsInterface = "org.plexa.Unified.Diagnostics";
inline const std::string kPropertiesInterface = "org.freedesktop.DBus.Properties";
inline const std::string kIntrospectableInterface = "org.freedesktop.DBus.Introspectable";
inline const std::string kObjectManagerInterface = "org.freedesktop.DBus.ObjectManager";

// A path element for a name: letters and digits stay, every other byte becomes "_" and two
// lowercase hexadecimal digits ("_" itself is "_5f"); "_" for an empty name.
std::string encodeElement(const std::string& name);

// The path of the business object with `guid`.
inline std::string objectPath(const std::string& guid) {
    return kObjects + "/" + encodeElement(guid);
}

}  // namespace PlexaUnified::Bus::BusPaths
