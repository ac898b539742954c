// The figures of the shell's own framework, as the sections `stats` and `top` show.
#pragma once

#include <cstddef>
#include <vector>

#include <nlohmann/json.hpp>

namespace PlexaShell {

class Session;

// Reads the shell's in-process framework once and returns one JSON object per section, each
// with "section" set: "dispatcher" (the services dispatcher's snapshot), "pool" (the background
// dispatcher's pool), "libraries" (every library record's load state, load and injection time in
// microseconds, error) and "members" (the `members` busiest members of the session's own calls,
// with calls, failures and mean, median, 99th-percentile and maximum latency in microseconds,
// and the calls a full statistics table counted under no member). Field names are the
// snapshot's; a name with no running task is null. Reading resets the dispatcher's "longest task
// since the previous snapshot".
//
// Session's thread only (the services dispatcher thread).
std::vector<nlohmann::json> localFigures(Session& session, std::size_t members);

}  // namespace PlexaShell
