// The figures of a running bridge, read from its org.plexa.Unified.Diagnostics interface.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Result.h"

struct sd_bus;

namespace PlexaShell {

// A client connection to one bus that reads the Diagnostics properties of the bridge owning
// `name` (on its root object /org/plexa/Unified) and gives them as the same sections as
// localFigures: "dispatcher", "pool", "libraries", "members" (the bridge's busiest members, its
// scopes the bus interface names). The bridge applies its uid rules to these reads as to every
// call: a caller it does not serve gets its error, as a failure.
//
//   auto bridge = BusFigures::connect("unix:path=/run/x", "org.plexa.Unified");
//   if (!bridge) return bridge.failure();
//   auto sections = (*bridge)->read(10);
//
// Not thread-safe: one thread at a time.
class BusFigures {
public:
    static constexpr const char* kDefaultName = "org.plexa.Unified";

    // Connects to "session", "system" or a D-Bus address; a failure (exit 1) with the bus's
    // reason when it cannot.
    static Result<std::unique_ptr<BusFigures>> connect(const std::string& address,
                                                       const std::string& name);
    ~BusFigures();
    BusFigures(const BusFigures&) = delete;
    BusFigures& operator=(const BusFigures&) = delete;

    // Reads the properties once (each read is a snapshot of the bridge's, which ends its
    // "longest task since the previous snapshot"); at most `members` members. A failure with the
    // bus error's name and message when a read fails.
    Result<std::vector<nlohmann::json>> read(std::size_t members);

private:
    BusFigures(sd_bus* bus, std::string name);

    sd_bus* bus_;
    std::string name_;
};

}  // namespace PlexaShell
