// `call PATH` and `get PATH`: run a request and print its result.
#include "PathOptions.h"
#include "Printer.h"
#include "Session.h"
#include "ShellCommand.h"

namespace PlexaShell {

namespace {

// `call` and `get` run the same way; they differ in name and in what their help says.
class CallCommand : public ShellCommand {
public:
    CallCommand(std::string name, std::string description, std::string pathHelp)
        : name_(std::move(name)),
          description_(std::move(description)),
          pathHelp_(std::move(pathHelp)) {}

    std::string name() const override { return name_; }
    std::string usage() const override { return name_ + " PATH " + PathOptions::kParameterSyntax; }
    Argument firstArgument() const override { return Argument::Path; }

    CLI::App* declare(CLI::App& app) override {
        auto* command = app.add_subcommand(name_, description_);
        options_.declarePath(*command, pathHelp_);
        options_.declareParameters(*command);
        return command;
    }

    Outcome run(Session& session, Printer& printer) override {
        auto prepared = session.prepare(options_.path, options_.parameters);
        if (!prepared)
            return prepared.failure();
        auto value = session.execute(*prepared);
        if (!value)
            return value.failure();
        printer.value(name_, prepared->path, *value, session.remember(*value));
        return done();
    }

private:
    std::string name_;
    std::string description_;
    std::string pathHelp_;
    PathOptions options_;
};

}  // namespace

std::unique_ptr<ShellCommand> makeCallCommand() {
    return std::make_unique<CallCommand>("call", "run a request and print its result",
                                         "SERVICE/step/step...");
}

std::unique_ptr<ShellCommand> makeGetCommand() {
    return std::make_unique<CallCommand>("get", "read the property PATH ends in",
                                         "SERVICE/.../property");
}

}  // namespace PlexaShell
