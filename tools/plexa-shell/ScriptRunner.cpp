// Runs shell commands given as lines of text: a script on standard input, or the prompt's lines.
#include "ScriptRunner.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "CommandParser.h"
#include "ExitCode.h"
#include "Printer.h"
#include "SecretText.h"
#include "Shell.h"

namespace PlexaShell {

// Cuts the bytes of a descriptor into lines and runs each through the command parser and the
// shell. The script loop takes lines from nextLine, which keeps unread text in pending_ between
// calls, and passes them to runLine, which the prompt also uses for its own lines.
ScriptRunner::ScriptRunner(Shell& shell, Printer& output) : shell_(shell), output_(output) {}

bool ScriptRunner::nextLine(int fd, std::string& line) {
    for (;;) {
        const auto newline = pending_.find('\n');
        // Once input has ended, leftover text counts as a line, so "a\nb" yields "a" and then "b".
        if (newline != std::string::npos || (ended_ && !pending_.empty())) {
            const auto length = newline == std::string::npos ? pending_.size() : newline;
            line.assign(pending_, 0, length);
            // The consumed text is zeroed before it is erased. The minimum keeps the fill inside
            // the buffer when no newline follows: for a final "b", length + 1 is 2 but the size is
            // 1.
            std::fill_n(pending_.begin(), std::min(pending_.size(), length + 1), '\0');
            pending_.erase(0, length + 1);
            return true;
        }
        if (ended_)
            return false;
        shell_.waitForInput(fd);
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // End of input and other read errors are treated alike; looping once more hands out any
        // unterminated last line.
        if (got <= 0) {
            ended_ = true;
            continue;
        }
        pending_.append(chunk, static_cast<std::size_t>(got));
        std::fill_n(chunk, got, '\0');
    }
}

int ScriptRunner::run(int fd) {
    int first = kSuccess;
    std::string line;
    int number = 0;
    while (nextLine(fd, line)) {
        ++number;
        output_.setLine(number);
        bool quit = false;
        const int code = runLine(line, quit);
        SecretText::wipe(line);
        if (quit)
            break;
        // Later failures do not replace the first: codes 0, 2, 1 return 2.
        if (code != kSuccess && first == kSuccess)
            first = code;
    }
    output_.setLine(std::nullopt);
    SecretText::wipe(pending_);
    shell_.endWatches("end of input");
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
