// Where `stats` and `top` read their figures: the shell's own framework, or a bridge on a bus.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "Result.h"

namespace PlexaShell {

class Session;

// The options --members N, --bus ADDRESS and --name NAME of a figures command, and the reader
// they choose: without --bus, the session's in-process framework (localFigures); with it, the
// Diagnostics properties of the bridge owning NAME (default org.plexa.Unified) on that bus
// (BusFigures).
//
// Not thread-safe: the session's thread only.
class FigureSource {
public:
    using Reader = std::function<Result<std::vector<nlohmann::json>>()>;

    // Declares the options on `command`; parsed values go into this object.
    void declare(CLI::App& command);
    // The reader of the figures; a failure when the bus cannot be reached. The reader refers to
    // `session`, which must outlive it.
    Result<Reader> open(Session& session) const;

private:
    int members_ = 10;
    std::optional<std::string> bus_;
    std::string name_;
};

}  // namespace PlexaShell
