// Builds and reads registry keys.
#include "framework/RegistryKey.h"

namespace PlexaUnified {

// Adds or strips the registry prefix, and both directions accept either form: "Greeter" and "class
// Greeter" give the same key and the same name.
std::string registryKey(std::string_view name) {
    if (name.starts_with(kRegistryKeyPrefix))
        return std::string(name);
    std::string key;
    key.reserve(kRegistryKeyPrefix.size() + name.size());
    key.append(kRegistryKeyPrefix).append(name);
    return key;
}

std::string_view nameOfRegistryKey(std::string_view key) noexcept {
    if (key.starts_with(kRegistryKeyPrefix))
        key.remove_prefix(kRegistryKeyPrefix.size());
    // A view into the caller's characters, valid only while they are.
    return key;
}

}  // namespace PlexaUnified
