// `stats`: what the framework is doing, once: the services dispatcher, the background pool, the
// libraries and the busiest members of the shell's own calls.
#include "FiguresText.h"
#include "LocalFigures.h"
#include "Printer.h"
#include "Session.h"
#include "ShellCommand.h"

namespace PlexaShell {

namespace {

class StatsCommand : public ShellCommand {
public:
    std::string name() const override { return "stats"; }
    std::string usage() const override { return "stats [--members N]"; }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand(
            "stats",
            "show the services dispatcher, the background pool, the libraries and the busiest "
            "members once");
        command->add_option("--members", members_, "show at most N members (default 10)")
            ->check(CLI::Range(0, 1000));
        return command;
    }

    Outcome run(Session& session, Printer& printer) override {
        const auto sections = localFigures(session, static_cast<std::size_t>(members_));
        if (!printer.json()) {
            writeFigures(printer.text(), sections);
            return done();
        }
        for (auto section : sections) {
            section["command"] = "stats";
            printer.emit(std::move(section));
        }
        return done();
    }

private:
    int members_ = 10;
};

}  // namespace

std::unique_ptr<ShellCommand> makeStatsCommand() {
    return std::make_unique<StatsCommand>();
}

}  // namespace PlexaShell
