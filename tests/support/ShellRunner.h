// Runs the built plexa-shell as a child process and collects what it prints.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HangGuard.h"

namespace shelltest {

// What one run of the shell gave.
struct ShellRun {
    int exitCode = -1;             // the exit status, or -1 when it did not exit normally
    bool hung = false;             // killed by the hang guard
    std::string out;               // standard output
    std::string err;               // standard error
    std::string describe() const;  // everything above, for failure messages

    // Every line of standard output parsed as JSON (a line that does not parse fails the test
    // through an exception).
    std::vector<nlohmann::json> jsonLines() const;
};

// Runs plexa-shell with `arguments`, writing `input` to its standard input (a pipe, so the shell
// reads it as a script) and closing it. A child still running after `guard` is killed and
// reported as hung.
ShellRun runShell(const std::vector<std::string>& arguments, const std::string& input = "",
                  std::chrono::seconds guard = plexatest::kHangGuard);

// One piece of a script written to the shell's standard input: `input` is written, then the next
// piece waits until standard output holds `awaitOutput` (an empty text is there at once).
struct InputStage {
    std::string input;
    std::string awaitOutput;
};

// As runShell, writing the stages one after the other with standard input kept open between
// them, so that a test can see what the shell prints while it waits for its next line; standard
// input closes after the last stage. A stage whose output never comes ends in the hang guard.
ShellRun runShellInStages(const std::vector<std::string>& arguments,
                          const std::vector<InputStage>& stages,
                          std::chrono::seconds guard = plexatest::kHangGuard);

// Runs plexa-shell with `arguments` on a pseudo-terminal (so it shows its prompt), typing
// `input` key by key while the line editor reads (after the prompt shows, out of canonical mode)
// and collecting everything the terminal shows into `out`. HOME is `home`, where the prompt keeps
// its history. Killed and reported as hung after `guard`.
ShellRun runShellOnTerminal(const std::vector<std::string>& arguments, const std::string& input,
                            const std::string& home,
                            std::chrono::seconds guard = plexatest::kHangGuard);

// As runShellOnTerminal, typing the stages one after the other: the keys of a stage only once the
// terminal shows what the stage before awaits.
ShellRun runShellOnTerminalInStages(const std::vector<std::string>& arguments,
                                    const std::vector<InputStage>& stages, const std::string& home,
                                    std::chrono::seconds guard = plexatest::kHangGuard);

// The arguments for the build's sample resources followed by `arguments`.
std::vector<std::string> onSamples(std::vector<std::string> arguments);

}  // namespace shelltest
