// PresenceStatus: the fixed set of presence states, the reflected enumeration "PresenceStatus".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace PlexaSamples::Presence {

// The presence states a user or contact can be in. Their names, as parameter texts and
// renderings, are "Available", "Away", "Busy", "DoNotDisturb" and "Offline" (letter case
// matters).
enum class PresenceStatus { Available, Away, Busy, DoNotDisturb, Offline };

// The name of a state.
std::string statusName(PresenceStatus status);

// The state a name names, or nothing for any other text.
std::optional<PresenceStatus> parseStatus(const std::string& name);

// Every state, in declaration order.
const std::vector<PresenceStatus>& allStatuses();

// What a "PresenceStatus" parameter carries: the text the host gave and, when that text names
// one of the states, the state. Parameters are made for any text, so that the presence
// service's reflector is the one that refuses a text naming no state.
//
// Not thread-safe: a plain value; copy it to share.
struct RequestedStatus {
    std::string text;
    std::optional<PresenceStatus> status;
};

}  // namespace PlexaSamples::Presence
