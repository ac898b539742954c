// The shell's command grammar, shared by the command line, scripts and the prompt.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Command.h"
#include "Result.h"

namespace PlexaShell {

// What one parsed line asks for: a command to run, a help text to print, the end of the
// session ("quit", "exit"), or nothing (a blank line or a comment).
struct ParsedLine {
    enum class Kind { Run, Help, Quit, Nothing };
    Kind kind = Kind::Nothing;
    Command command;
    std::string help;  // Kind::Help: the text to print
};

// Declares the commands as CLI11 subcommands and turns a parsed application into a Command.
//
//   CLI::App app;
//   Command command;
//   CommandLine::addCommands(app, command);
//   app.parse(argc, argv);
//   auto checked = CommandLine::finish(app, command);
//   if (!checked) ... checked.failure() is a usage error with the command's usage line
//
// Not thread-safe; the App and the Command must outlive the parse.
class CommandLine {
public:
    // The command names, in the order the help lists them.
    static const std::vector<std::string>& commandNames();

    // "usage: plexa-shell call PATH [-p METHOD=TYPE:NAME:VALUE]..." for a command name, the
    // program's usage line for an empty or unknown one.
    static std::string usage(const std::string& command);

    // The help footer: paths, parameter and list syntax, exit codes, an example.
    static std::string footer();

    // Adds one subcommand per command to `app`, storing parsed values into `command`. The
    // application keeps unknown words (allow_extras) so that finish() can name them.
    static void addCommands(CLI::App& app, Command& command);

    // Sets command.name from the subcommand that was parsed (empty when none). A usage failure
    // (exit code 2, with the usage line as a note) when words were left over: an unknown
    // command, an unknown option or an extra argument, each named as what it is.
    static Outcome finish(const CLI::App& app, Command& command);

    // The usage failure for a CLI11 parse error raised while parsing `app`.
    static Failure usageFailure(const CLI::App& app, const CLI::ParseError& error);

    // Parses one line of a script or of the prompt: words split at blanks, quotes group words
    // ("a b", 'a b'), a '#' outside quotes at the start of a word starts a comment. An
    // unbalanced quote, an unknown command or option and a bad value are usage failures.
    static Result<ParsedLine> parseLine(const std::string& line);

    // Splits a line into words as parseLine does; a failure for an unbalanced quote.
    static Result<std::vector<std::string>> splitWords(const std::string& line);
};

}  // namespace PlexaShell
