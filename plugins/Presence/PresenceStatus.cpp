// PresenceStatus: names of the presence states.
#include "PresenceStatus.h"

namespace PlexaSamples::Presence {

std::string statusName(PresenceStatus status) {
    switch (status) {
        case PresenceStatus::Available:
            return "Available";
        case PresenceStatus::Away:
            return "Away";
        case PresenceStatus::Busy:
            return "Busy";
        case PresenceStatus::DoNotDisturb:
            return "DoNotDisturb";
        case PresenceStatus::Offline:
            return "Offline";
    }
    return "Offline";
}

std::optional<PresenceStatus> parseStatus(const std::string& name) {
    for (PresenceStatus status : allStatuses())
        if (statusName(status) == name)
            return status;
    return std::nullopt;
}

const std::vector<PresenceStatus>& allStatuses() {
    static const std::vector<PresenceStatus> all = {
        PresenceStatus::Available, PresenceStatus::Away, PresenceStatus::Busy,
        PresenceStatus::DoNotDisturb, PresenceStatus::Offline};
    return all;
}

}  // namespace PlexaSamples::Presence
