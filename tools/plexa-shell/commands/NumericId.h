// Reading a feature-set or authenticator id given on the command line.
#pragma once

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <string>

namespace PlexaShell {

// The decimal id `text` spells (at most 10 digits, within unsigned int), or nothing.
inline std::optional<unsigned int> parseId(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const unsigned long long value = std::stoull(text);
    if (value > std::numeric_limits<unsigned int>::max())
        return std::nullopt;
    return static_cast<unsigned int>(value);
}

}  // namespace PlexaShell
