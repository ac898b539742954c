// PresenceStatus: names of the presence states.
#include "PresenceStatus.h"

namespace PlexaSamples::Presence {

// Converts between states and their names by walking kStatusNames, so a new state needs an entry
// there.
std::string statusName(PresenceStatus status) {
    for (const auto& [name, value] : kStatusNames)
        if (value == status)
            return name;
    // Reached only for a value that has no table entry, such as a cast integer.
    return "Offline";
}

std::optional<PresenceStatus> parseStatus(const std::string& name) {
    for (const auto& [text, value] : kStatusNames)
        if (text == name)
            return value;
    return std::nullopt;
}

std::vector<PresenceStatus> allStatuses() {
    std::vector<PresenceStatus> all;
    for (const auto& entry : kStatusNames)
        all.push_back(entry.second);
    return all;
}

}  // namespace PlexaSamples::Presence
