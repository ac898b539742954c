// The calls this shell made, per service and member.
#include "MemberCalls.h"

#include <algorithm>

namespace PlexaShell {

void MemberCalls::record(const std::string& service, const std::string& member,
                         std::int64_t nanos) {
    auto key = std::make_pair(service, member);
    auto found = members_.find(key);
    if (found == members_.end()) {
        if (members_.size() >= kMembers)
            key = {"(other)", "(other)"};
        found = members_.try_emplace(key, std::make_unique<plexa::LatencyHistogram>()).first;
    }
    found->second->record(nanos);
}

std::vector<MemberCalls::Member> MemberCalls::busiest(std::size_t limit) const {
    std::vector<Member> members;
    members.reserve(members_.size());
    for (const auto& [key, histogram] : members_)
        members.push_back({key.first, key.second, histogram->read()});
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        return a.figures.count > b.figures.count;
    });
    if (members.size() > limit)
        members.resize(limit);
    return members;
}

}  // namespace PlexaShell
