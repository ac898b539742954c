// The interface every shell command implements, and the one list of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Result.h"

namespace PlexaShell {

class Printer;
class Session;

// One command of the shell (libraries, introspect, call, ...). A command describes itself: it
// declares its own CLI11 subcommand with its options and usage line, keeps what the parse gives
// in its own options, and runs from them. A new command is one implementation plus one entry in
// makeShellCommands().
//
//   auto commands = makeShellCommands();
//   for (auto& command : commands) command->declare(app);
//   app.parse(...);
//   ... the command whose subcommand was parsed: command->run(session, printer)
//
// A command object is parsed into once and run once; its destructor wipes what it kept of the
// command line (a secure value among it).
//
// Not thread-safe: the session's thread only.
class ShellCommand {
public:
    // What the first argument of the command names, for completion at the prompt.
    enum class Argument { None, Path, FeatureAction, Authenticator };

    virtual ~ShellCommand() = default;

    // The subcommand's name ("call").
    virtual std::string name() const = 0;
    // The usage line after "usage: plexa-shell " ("call PATH [-p METHOD=TYPE:NAME:VALUE]...").
    virtual std::string usage() const = 0;
    virtual Argument firstArgument() const { return Argument::None; }

    // Adds the command's subcommand to `app`; parsed values go into this object, which must
    // outlive the parse. Returns the subcommand.
    virtual CLI::App* declare(CLI::App& app) = 0;

    // Runs the command on what was parsed, printing its results through `printer`; success or
    // the Failure that stopped it (the Shell reports it). May throw what plug-in code throws.
    virtual Outcome run(Session& session, Printer& printer) = 0;
};

// Every command of the shell, one fresh object each, in the order the help lists them.
std::vector<std::unique_ptr<ShellCommand>> makeShellCommands();

std::unique_ptr<ShellCommand> makeLibrariesCommand();
std::unique_ptr<ShellCommand> makeIntrospectCommand();
std::unique_ptr<ShellCommand> makeCallCommand();
std::unique_ptr<ShellCommand> makeGetCommand();
std::unique_ptr<ShellCommand> makeSetCommand();
std::unique_ptr<ShellCommand> makeMonitorCommand();
std::unique_ptr<ShellCommand> makeWatchCommand();
std::unique_ptr<ShellCommand> makeUnwatchCommand();
std::unique_ptr<ShellCommand> makeFeatureCommand();
std::unique_ptr<ShellCommand> makeAuthCommand();
std::unique_ptr<ShellCommand> makeStatsCommand();
std::unique_ptr<ShellCommand> makeTopCommand();

}  // namespace PlexaShell
