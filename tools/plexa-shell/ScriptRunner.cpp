// Runs shell commands given as lines of text: a script on standard input, or the prompt's lines.
#include "ScriptRunner.h"

#include <iostream>

#include "Command.h"
#include "CommandLine.h"
#include "Output.h"
#include "Shell.h"

namespace PlexaShell {

namespace {

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

ScriptRunner::ScriptRunner(Shell& shell, Output& output) : shell_(shell), output_(output) {}

int ScriptRunner::run(std::istream& in) {
    int first = kSuccess;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        output_.setFailurePrefix("line " + std::to_string(number) + ": ");
        bool quit = false;
        const int code = runLine(line, quit);
        if (quit)
            break;
        if (code != kSuccess && first == kSuccess)
            first = code;
    }
    output_.setFailurePrefix("");
    return first;
}

int ScriptRunner::runLine(const std::string& line, bool& quit) {
    std::string text = trim(line);
    quit = false;
    if (text == "help")
        text = "--help";
    if (text.empty() || text.front() == '#')
        return kSuccess;
    if (text == "quit" || text == "exit") {
        quit = true;
        return kSuccess;
    }
    Command command;
    std::string error;
    bool help = false;
    if (!CommandLine::parseLine(text, command, error, help)) {
        if (help) {
            output_.text() << error;
            return kSuccess;
        }
        output_.failure("", error);
        return kBadInput;
    }
    return shell_.run(command);
}

}  // namespace PlexaShell
