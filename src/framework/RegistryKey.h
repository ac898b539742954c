/// @file
/// The registry key under which services and feature sets are stored and looked up.
#pragma once

#include <string>
#include <string_view>

#include "foundation/Export.h"

namespace PlexaUnified {

/// The prefix every service and feature-set name key carries in the registries.
inline constexpr std::string_view kRegistryKeyPrefix = "class ";

/// The registry key of a service or feature-set name: "class " + name. A name that already carries
/// the prefix is returned unchanged, so hosts may pass either form. Thread-safe.
PLEXA_EXPORT std::string registryKey(std::string_view name);

/// The name a registry key stands for: the key without its "class " prefix (unchanged when it has
/// none). Thread-safe.
PLEXA_EXPORT std::string_view nameOfRegistryKey(std::string_view key) noexcept;

}  // namespace PlexaUnified
