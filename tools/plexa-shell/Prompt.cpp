// The interactive prompt: line editing, history and completion through libedit.
#include "Prompt.h"

#include <editline/readline.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "CommandParser.h"
#include "ExitCode.h"
#include "ScriptRunner.h"
#include "SecretText.h"
#include "Shell.h"

namespace PlexaShell {

namespace {

// Ctrl-C at the prompt ends the shell like a signal would (exit code 130), but on a new line.
// libedit restores the terminal before it passes the signal on; the history is already saved
// after every line.
extern "C" void onPromptInterrupt(int) {
    const char newline = '\n';
    (void)!write(STDOUT_FILENO, &newline, 1);
    _exit(130);
}

}  // namespace

Prompt* Prompt::current_ = nullptr;

Prompt::Prompt(Shell& shell, ScriptRunner& runner) : shell_(shell), runner_(runner) {
    current_ = this;
    if (const char* home = std::getenv("HOME"))
        historyFile_ = std::string(home) + "/.plexa_shell_history";
}

Prompt::~Prompt() {
    current_ = nullptr;
}

int Prompt::run() {
    rl_readline_name = "plexa-shell";
    rl_event_hook = &Prompt::waitForKey;
    rl_attempted_completion_function = &Prompt::complete;
    // A completed path may go on with "/step", so a completion is not closed with a blank.
    rl_completion_append_character = '\0';
    using_history();
    stifle_history(1000);
    if (!historyFile_.empty())
        read_history(historyFile_.c_str());

    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = onPromptInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);

    int code = kSuccess;
    for (;;) {
        char* raw = readline("plexa> ");
        if (!raw) {
            std::fputs("\n", stdout);  // end of input (Ctrl-D): leave the prompt's line
            std::fflush(stdout);
            break;
        }
        std::string line(raw);
        std::memset(raw, 0, std::strlen(raw));
        std::free(raw);
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        // The history never holds a secure value: the line is kept with its values masked.
        add_history(SecretText::maskLine(line).c_str());
        if (!historyFile_.empty())
            write_history(historyFile_.c_str());
        bool quit = false;
        // The monitor installs its own Ctrl-C handler while it runs and restores this one.
        code = runner_.runLine(line, quit);
        SecretText::wipe(line);
        if (quit)
            break;
    }
    sigaction(SIGINT, &previous, nullptr);
    rl_event_hook = nullptr;
    return code;
}

int Prompt::waitForKey() {
    // The editor calls this before each key it reads and reads only when a key is waiting; a
    // terminal that hung up ends the waiting, so that the editor sees the end of input.
    if (!current_)
        return 0;
    bool pumped = false;
    if (!current_->shell_.waitForInput(STDIN_FILENO, &pumped))
        rl_event_hook = nullptr;
    else if (pumped)
        rl_forced_update_display();
    return 0;
}

std::vector<std::string> Prompt::candidates(const std::string& line, int start,
                                            const std::string& word) {
    std::istringstream words(line.substr(0, static_cast<std::size_t>(start)));
    std::vector<std::string> before;
    for (std::string w; words >> w;)
        before.push_back(w);

    std::vector<std::string> all;
    if (before.empty()) {
        all = CommandParser::commandNames();
        all.insert(all.end(), {"help", "quit"});
    } else if (before.size() == 1) {
        for (const auto& command : makeShellCommands()) {
            if (command->name() != before.front())
                continue;
            switch (command->firstArgument()) {
                case ShellCommand::Argument::Path:
                    return shell_.completePath(word);
                case ShellCommand::Argument::FeatureAction:
                    all = {"start", "stop", "status", "deps"};
                    break;
                case ShellCommand::Argument::Authenticator:
                    all = shell_.authenticatorNames();
                    break;
                case ShellCommand::Argument::None:
                    break;
            }
        }
    }
    std::vector<std::string> matching;
    for (const auto& candidate : all) {
        if (candidate.compare(0, word.size(), word) == 0)
            matching.push_back(candidate);
    }
    return matching;
}

char** Prompt::complete(const char* text, int start, int /*end*/) {
    rl_attempted_completion_over = 1;  // no file-name completion
    if (!current_)
        return nullptr;
    current_->matches_ = current_->candidates(rl_line_buffer ? rl_line_buffer : "", start, text);
    return rl_completion_matches(text, &Prompt::nextMatch);
}

char* Prompt::nextMatch(const char* /*text*/, int state) {
    static std::size_t index = 0;
    if (state == 0)
        index = 0;
    if (!current_ || index >= current_->matches_.size())
        return nullptr;
    return strdup(current_->matches_[index++].c_str());
}

}  // namespace PlexaShell
