// The shell's command grammar, shared by the command line, scripts and the prompt.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Command.h"

namespace PlexaShell {

// Declares the commands as CLI11 subcommands and turns a parsed application into a Command.
//
//   CLI::App app;
//   Command command;
//   CommandLine::addCommands(app, command);
//   app.parse(argc, argv);
//   std::string error;
//   if (!CommandLine::finish(app, command, error)) ...
//
// Not thread-safe; the App and the Command must outlive the parse.
class CommandLine {
public:
    // The command names, in the order the help lists them.
    static const std::vector<std::string>& commandNames();

    // Adds one subcommand per command to `app`, storing parsed values into `command`. The
    // application keeps unknown words (allow_extras) so that finish() can name them.
    static void addCommands(CLI::App& app, Command& command);

    // Sets command.name from the subcommand that was parsed (empty when none). False, with
    // `error` set, when words were left over (an unknown command).
    static bool finish(const CLI::App& app, Command& command, std::string& error);

    // Parses one line of a script or of the prompt. Quotes group words ("a b", 'a b').
    // Returns true with `command` filled; false with `error` set (`help` true when the line
    // asked for help and `error` holds the help text).
    static bool parseLine(const std::string& line, Command& command, std::string& error,
                          bool& help);
};

}  // namespace PlexaShell
