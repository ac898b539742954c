// The calls this shell made, per service and member, with their latencies.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/LatencyHistogram.h"

namespace PlexaShell {

// Counts the reflected calls of one shell session (call, get, set) by where they start (a service
// name, or the interface of a remembered business object) and the member they end in, with a
// latency histogram each. At most kMembers distinct members are kept; calls of members past that
// are counted together under the member "(other)", so a long script cannot grow it without bound.
//
//   MemberCalls calls;
//   calls.record("ContactService", "contactCount", elapsedNanos);
//   for (const auto& member : calls.busiest(5)) ...
//
// Not thread-safe: the session's thread only.
class MemberCalls {
public:
    static constexpr std::size_t kMembers = 4096;

    // What one member's calls came to.
    struct Member {
        std::string service;
        std::string member;
        plexa::LatencyHistogram::Figures figures;
    };

    // Counts one call of `member` started at `service` that took `nanos`.
    void record(const std::string& service, const std::string& member, std::int64_t nanos);

    // Up to `limit` members with the most calls (ties in the order of their names).
    std::vector<Member> busiest(std::size_t limit) const;

private:
    std::map<std::pair<std::string, std::string>, std::unique_ptr<plexa::LatencyHistogram>>
        members_;
};

}  // namespace PlexaShell
