// Runs shell commands given as lines of text: a script on standard input, or the prompt's lines.
#pragma once

#include <string>

namespace PlexaShell {

class Printer;
class Shell;

// Parses each line with the shell's command grammar and runs it. Blank lines and comments
// ('#' at the start of a word, outside quotes, up to the end of the line) are skipped; "help"
// prints the help; "quit" or "exit" ends a script. A failing line is reported with its line
// number and the script goes on with the next line. Each line's text is wiped once parsed.
// While the next line has not arrived the services queue is pumped, so that background watches
// print their changes as they come; at the end of the script the watches end.
//
// Not thread-safe: the shell's thread only.
class ScriptRunner {
public:
    ScriptRunner(Shell& shell, Printer& output);

    // Runs every line read from `fd` up to its end; returns the exit code of the first line that
    // failed, else 0.
    int run(int fd);

    // Runs one line; returns its exit code. `quit` becomes true for "quit" and "exit".
    int runLine(const std::string& line, bool& quit);

private:
    // Moves the next line of `fd` (without its '\n') into `line`; false at the end of input.
    bool nextLine(int fd, std::string& line);

    Shell& shell_;
    Printer& output_;
    std::string pending_;  // read but not yet run
    bool ended_ = false;
};

}  // namespace PlexaShell
