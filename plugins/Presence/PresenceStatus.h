// PresenceStatus: the fixed set of presence states, the reflected enumeration "PresenceStatus".
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reflection/ReflectedName.h"

namespace PlexaSamples::Presence {

// The presence states a user or contact can be in.
enum class PresenceStatus { Available, Away, Busy, DoNotDisturb, Offline };

// Every state with its name (as parameter texts and renderings write it; letter case matters),
// in declaration order.
inline constexpr std::pair<const char*, PresenceStatus> kStatusNames[] = {
    {"Available", PresenceStatus::Available},
    {"Away", PresenceStatus::Away},
    {"Busy", PresenceStatus::Busy},
    {"DoNotDisturb", PresenceStatus::DoNotDisturb},
    {"Offline", PresenceStatus::Offline}};

// The name of a state.
std::string statusName(PresenceStatus status);

// The state a name names, or nothing for any other text.
std::optional<PresenceStatus> parseStatus(const std::string& name);

// Every state, in declaration order.
std::vector<PresenceStatus> allStatuses();

}  // namespace PlexaSamples::Presence

PLEXA_REFLECTED_NAME(PlexaSamples::Presence::PresenceStatus, "PresenceStatus");
