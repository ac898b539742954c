// Where `stats` and `top` read their figures.
#include "FigureSource.h"

#include <memory>

#include "BusFigures.h"
#include "LocalFigures.h"

namespace PlexaShell {

// Lets command-line options choose between in-process figures and those of a bridge on a bus.
// declare binds the options to this object's fields, so the object must stay in place until the
// parse is done; open then wraps the chosen source in a Reader.
void FigureSource::declare(CLI::App& command) {
    command.add_option("--members", members_, "show at most N members (default 10)")
        ->check(CLI::Range(0, 1000));
    command.add_option("--bus", bus_,
                       "read a running bridge's Diagnostics on this bus: session, system or a "
                       "D-Bus address");
    name_ = BusFigures::kDefaultName;
    command.add_option("--name", name_, "the bridge's bus name (default org.plexa.Unified)");
}

Result<FigureSource::Reader> FigureSource::open(Session& session) const {
    const auto members = static_cast<std::size_t>(members_);
    if (!bus_)
        return Reader([&session, members]() -> Result<std::vector<nlohmann::json>> {
            return localFigures(session, members);
        });
    auto bridge = BusFigures::connect(*bus_, name_);
    if (!bridge)
        return bridge.failure();
    // std::function needs a copyable target, which a captured unique_ptr would prevent; the
    // connection closes with the last copy of the reader.
    std::shared_ptr<BusFigures> shared = std::move(*bridge);
    return Reader([shared, members] { return shared->read(members); });
}

}  // namespace PlexaShell
