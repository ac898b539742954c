// plexa-shell's prompt on a terminal: completion from the reflectors, commands, history.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

TEST(PlexaShellPrompt, CompletesServiceAndPropertyNamesRunsTheLineAndKeepsHistory) {
    const fs::path home =
        fs::path(testing::TempDir()) / ("plexa-shell-home-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);

    // Tab completes "ContactSer" to the service name and "contactC" to the property.
    auto run =
        runShellOnTerminal(onSamples({}), "get ContactSer\t/contactC\t\nquit\n", home.string());
    EXPECT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_FALSE(run.hung);
    EXPECT_THAT(run.out, HasSubstr("plexa> "));
    EXPECT_THAT(run.out, testing::ContainsRegex("\r\n0\r\n"));  // the property's value

    std::ifstream history(home / ".plexa_shell_history");
    std::stringstream text;
    text << history.rdbuf();
    // The completed line is what the history keeps (libedit escapes the blank).
    EXPECT_THAT(text.str(), HasSubstr("get\\040ContactService/contactCount"));
    fs::remove_all(home);
}

TEST(PlexaShellPrompt, EndOfInputAndCtrlCLeaveThePromptLine) {
    const fs::path home =
        fs::path(testing::TempDir()) / ("plexa-shell-home-keys-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    // Ctrl-D: the shell ends normally, and what follows starts on a line of its own.
    auto eof = runShellOnTerminal(onSamples({}), "\x04", home.string());
    EXPECT_EQ(eof.exitCode, 0) << eof.describe();
    EXPECT_THAT(eof.out, testing::ContainsRegex("plexa> (\\^D)?\r?\n$")) << eof.describe();
    // Ctrl-C: the shell ends as interrupted, on a new line.
    auto interrupt = runShellOnTerminal(onSamples({}), "get Cont\x03", home.string());
    EXPECT_EQ(interrupt.exitCode, 130) << interrupt.describe();
    EXPECT_THAT(interrupt.out, testing::ContainsRegex("plexa> [^\n]*\r?\n(\r?\n)?$"))
        << interrupt.describe();
    fs::remove_all(home);
}

TEST(PlexaShellPrompt, AWatchPrintsChangesWhileThePromptWaitsForAKey) {
    const fs::path home =
        fs::path(testing::TempDir()) / ("plexa-shell-home-watch-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const std::string remote = "PresenceService/lastRemoteChange";
    // The next keys come only once a change of the simulation was shown at the prompt.
    auto run = runShellOnTerminalInStages(
        onSamples({}),
        {{"set PresenceService/simulationPeriod int:5\nfeature start 41\nwatch " + remote + "\n",
          "  " + remote + "  "},
         {"unwatch " + remote + "\nfeature stop 41\nquit\n", ""}},
        home.string());
    EXPECT_FALSE(run.hung) << run.describe();
    EXPECT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_THAT(run.out, HasSubstr("stopped watching " + remote + " after "));
    fs::remove_all(home);
}

}  // namespace
}  // namespace shelltest
