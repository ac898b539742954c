// Parses a command line, a script line or a prompt line into the command it asks for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Result.h"
#include "ShellCommand.h"

namespace PlexaShell {

// What one parsed line asks for: a command to run, a help text to print, the end of the
// session ("quit", "exit"), or nothing (a blank line or a comment).
struct ParsedLine {
    enum class Kind { Run, Help, Quit, Nothing };
    Kind kind = Kind::Nothing;
    std::unique_ptr<ShellCommand> command;  // Kind::Run: holding its parsed options
    std::string help;                       // Kind::Help: the text to print
};

// Declares every command of makeShellCommands() on a CLI11 application and, after the parse,
// hands out the one that was chosen.
//
//   CLI::App app;
//   CommandParser parser(app);
//   try {
//       app.parse(CommandParser::argumentsOf(words));
//       auto chosen = parser.finish();  // a usage failure (exit code 2) for left-over words
//   } catch (const CLI::ParseError& e) { ... parser.helpText() or parser.usageFailure(e) }
//
// Not thread-safe; the App must outlive the parser.
class CommandParser {
public:
    // Declares the commands on `app` (which keeps unknown words, so finish() can name them).
    explicit CommandParser(CLI::App& app);

    // The command names, in the order the help lists them.
    static std::vector<std::string> commandNames();

    // "usage: plexa-shell call PATH [-p METHOD=TYPE:NAME:VALUE]..." for a command name, the
    // program's usage line for an empty or unknown one.
    static std::string usage(const std::string& command);

    // The help footer: paths, parameter and list syntax, the types, exit codes, an example.
    static std::string footer();

    // The "Types: ..." paragraph of the help: the catalogue's built-in types and every plug-in
    // type registered so far, with its kind.
    static std::string typeList();

    // The words as CLI11 parses them (last word first), with "help COMMAND" and "? COMMAND"
    // written as "COMMAND --help" and a lone "help" or "?" as "--help".
    static std::vector<std::string> argumentsOf(const std::vector<std::string>& words);

    // After a parse: the command that was chosen (null when none), or a usage failure when words
    // were left over: an unknown command, an unknown option or an extra argument, each named as
    // what it is.
    Result<std::unique_ptr<ShellCommand>> finish();

    // After a parse that asked for help: the chosen command's help, or the program's.
    std::string helpText() const;

    // The usage failure for a CLI11 parse error raised while parsing the application.
    Failure usageFailure(const CLI::ParseError& error) const;

    // Parses one line of a script or of the prompt: words split at blanks, quotes group words
    // ("a b", 'a b'), a '#' outside quotes at the start of a word starts a comment. An
    // unbalanced quote, an unknown command or option and a bad value are usage failures.
    static Result<ParsedLine> parseLine(const std::string& line);

    // Splits a line into words as parseLine does; a failure for an unbalanced quote.
    static Result<std::vector<std::string>> splitWords(const std::string& line);

private:
    // The subcommand that was parsed, or nullptr.
    const CLI::App* chosen() const;

    CLI::App& app_;
    std::vector<std::unique_ptr<ShellCommand>> commands_;
};

}  // namespace PlexaShell
