// The interactive prompt: line editing, history and completion through libedit.
#pragma once

#include <string>
#include <vector>

namespace PlexaShell {

class ScriptRunner;
class Shell;

// Reads commands at a "plexa> " prompt until end of input or "quit". History is kept in
// ~/.plexa_shell_history; Tab completes command names, then service, method and property names
// of paths (from the reflectors), feature-set actions and authenticator names. While it waits for
// a key the services queue is pumped, so that background watches print their changes as they
// come (the line being typed is drawn again after them).
//
// Not thread-safe: one prompt per process, on the shell's thread (libedit keeps global state).
class Prompt {
public:
    Prompt(Shell& shell, ScriptRunner& runner);
    ~Prompt();
    Prompt(const Prompt&) = delete;
    Prompt& operator=(const Prompt&) = delete;

    // Runs the prompt; returns the exit code of the last command.
    int run();

private:
    // The line editor's wait for a key: pumps the services queue until one comes.
    static int waitForKey();
    static char** complete(const char* text, int start, int end);
    static char* nextMatch(const char* text, int state);
    std::vector<std::string> candidates(const std::string& line, int start,
                                        const std::string& word);

    static Prompt* current_;
    Shell& shell_;
    ScriptRunner& runner_;
    std::vector<std::string> matches_;
    std::string historyFile_;
};

}  // namespace PlexaShell
