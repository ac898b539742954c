// `stats`: what the framework (or, with --bus, a running bridge) is doing, once: the services
// dispatcher, the background pool, the libraries and the busiest members of the shell's own calls.
#include "FigureSource.h"
#include "FiguresText.h"
#include "Printer.h"
#include "Session.h"
#include "ShellCommand.h"

namespace PlexaShell {

namespace {

class StatsCommand : public ShellCommand {
public:
    std::string name() const override { return "stats"; }
    std::string usage() const override {
        return "stats [--members N] [--bus ADDRESS [--name NAME]]";
    }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand(
            "stats",
            "show the services dispatcher, the background pool, the libraries and the busiest "
            "members once");
        source_.declare(*command);
        return command;
    }

    Outcome run(Session& session, Printer& printer) override {
        auto reader = source_.open(session);
        if (!reader)
            return reader.failure();
        auto sections = (*reader)();
        if (!sections)
            return sections.failure();
        if (!printer.json()) {
            writeFigures(printer.text(), *sections);
            return done();
        }
        for (auto section : *sections) {
            section["command"] = "stats";
            printer.emit(std::move(section));
        }
        return done();
    }

private:
    FigureSource source_;
};

}  // namespace

std::unique_ptr<ShellCommand> makeStatsCommand() {
    return std::make_unique<StatsCommand>();
}

}  // namespace PlexaShell
