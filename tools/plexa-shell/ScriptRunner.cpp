// Runs shell commands given as lines of text: a script on standard input, or the prompt's lines.
#include "ScriptRunner.h"

#include "CommandParser.h"
#include "ExitCode.h"
#include "Printer.h"
#include "SecretText.h"
#include "Shell.h"

namespace PlexaShell {

ScriptRunner::ScriptRunner(Shell& shell, Printer& output) : shell_(shell), output_(output) {}

int ScriptRunner::run(std::istream& in) {
    int first = kSuccess;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        output_.setLine(number);
        bool quit = false;
        const int code = runLine(line, quit);
        SecretText::wipe(line);
        if (quit)
            break;
        if (code != kSuccess && first == kSuccess)
            first = code;
    }
    output_.setLine(std::nullopt);
    return first;
}

int ScriptRunner::runLine(const std::string& line, bool& quit) {
    quit = false;
    auto parsed = CommandParser::parseLine(line);
    if (!parsed)
        return shell_.report("", parsed.failure());
    switch (parsed->kind) {
        case ParsedLine::Kind::Nothing:
            return kSuccess;
        case ParsedLine::Kind::Help:
            output_.help(parsed->help);
            return kSuccess;
        case ParsedLine::Kind::Quit:
            quit = true;
            return kSuccess;
        case ParsedLine::Kind::Run:
            break;
    }
    return shell_.run(*parsed->command);
}

}  // namespace PlexaShell
