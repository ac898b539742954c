// The text form of the sections `stats` and `top` show.
#pragma once

#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

namespace PlexaShell {

// Writes the sections (as localFigures gives them, or as read from a bridge) as readable
// blocks, one per section in the order given: "services dispatcher", "background pool",
// "libraries", "busiest members". A field a section lacks shows as "?"; an unknown section is
// left out. Any thread.
void writeFigures(std::ostream& out, const std::vector<nlohmann::json>& sections);

}  // namespace PlexaShell
