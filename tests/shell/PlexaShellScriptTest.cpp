// plexa-shell reading commands from standard input, and its JSON output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;
using testing::Not;

// Feeds scripts to the shell through runShell and checks how it reads them, which exit code it
// ends with and what each line reports. A failing line does not end the script: later lines still
// run, and the first failure decides the exit code. Text mode puts results on stdout and failures,
// with their line number, on stderr, while JSON mode puts both on stdout as objects in script
// order. Each run starts a new shell, so no test depends on another.
TEST(PlexaShellScript, RunsEveryLineReportsFailingLinesAndExitsWithTheFirstFailure) {
    auto run = runShell(onSamples({}),
                        "# a comment, then a blank line\n"
                        "\n"
                        "get ContactService/contactCount\n"
                        "call ContactService/nothingHere\n"
                        "frobnicate\n"
                        "get ContactService/serviceId\n"
                        "quit\n"
                        "get ContactService/serviceName\n");
    EXPECT_EQ(run.exitCode, 1) << run.describe();
    // The 12 is the serviceId read after both failures, so the script went on. The serviceName
    // after quit is missing, so quit ended it.
    EXPECT_EQ(run.out, "0\n12\n");
    EXPECT_THAT(run.err, HasSubstr("line 4: error: No Method or Property named \"nothingHere\""));
    EXPECT_THAT(run.err, HasSubstr("line 5: error: unknown command \"frobnicate\""));
}

// A # starts a comment only where a word would start: it is dropped after a blank but stays part
// of service#Name, which then fails as an unknown member.
TEST(PlexaShellScript, CommentsQuotesAndHelpFollowTheShellsRules) {
    auto run = runShell(onSamples({}),
                        "get ContactService/contactCount   # a trailing comment\n"
                        "get ContactService/service#Name\n"  // no comment inside a word
                        "call ContactService/findContact -p \"findContact=string:query:x\n"
                        "get 'ContactService/serviceId' # quoted, then a comment\n");
    EXPECT_EQ(run.exitCode, 1) << run.describe();
    EXPECT_EQ(run.out, "0\n12\n");
    EXPECT_THAT(run.err, HasSubstr("line 2: error: No Method or Property named \"service#Name\""));
    EXPECT_THAT(run.err, HasSubstr("line 3: error: unbalanced double quote"));
    EXPECT_THAT(run.err, Not(HasSubstr("unknown command \"#\"")));
}

// Int is no type name the shell knows, so the line is bad input and gives 2. The name string is
// known, but contactAt takes an int, so the framework refuses the call and gives 1.
TEST(PlexaShellScript, ExitCodesFollowOneTable) {
    // 2 bad input or usage, 1 the framework refused: the first failing line's code is the
    // script's.
    const std::vector<std::pair<std::string, int>> cases{
        {"get \"\"\n", 2},
        {"call ContactService//contactAt\n", 2},
        {"call ContactService/contactAt -p contactAt=Int:i:1\n", 2},     // unknown type name
        {"call ContactService/contactAt -p contactAt=string:i:1\n", 1},  // wrong type
        {"call NoSuchService/x\n", 1},
        {"frobnicate\n", 2},
        {"get ContactService/contactCount extra\n", 2},
    };
    for (const auto& [script, code] : cases) {
        // The trace adds the script to a failure message, since all cases share the one check
        // below.
        SCOPED_TRACE(script);
        auto run = runShell(onSamples({}), script);
        EXPECT_EQ(run.exitCode, code) << run.describe();
    }
}

// A lone line end is one blank line, which is neither a command nor an error.
TEST(PlexaShellScript, EmptyScriptSucceedsWithoutOutput) {
    auto run = runShell(onSamples({}), "\n");
    EXPECT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_EQ(run.out, "");
}

TEST(PlexaShellJson, EveryResultAndFailureIsOneJsonObjectPerLine) {
    auto run = runShell(onSamples({"--json"}),
                        "libraries\n"
                        "introspect PresenceService\n"
                        "get PresenceService/simulationSteps\n"
                        "feature status 41\n"
                        "call PresenceService/nope\n"
                        "call NoSuchService/x\n");
    EXPECT_EQ(run.exitCode, 1) << run.describe();
    auto lines = run.jsonLines();
    ASSERT_EQ(lines.size(), 6u) << run.describe();

    EXPECT_EQ(lines[0]["command"], "libraries");
    ASSERT_TRUE(lines[0]["libraries"].is_array());
    // The flag makes the test fail when the library is not listed at all; otherwise the loop would
    // match nothing and pass. It also leaves the order of the libraries open.
    bool presence = false;
    for (const auto& library : lines[0]["libraries"]) {
        if (library["name"] == "Presence") {
            presence = true;
            EXPECT_EQ(library["featureSets"][0]["id"], 41);
            EXPECT_EQ(library["featureSets"][0]["name"], "PresenceSimulation");
        }
    }
    EXPECT_TRUE(presence);

    EXPECT_EQ(lines[1]["command"], "introspect");
    // Same pattern as above: the property is found by name, and its absence is a failure.
    bool status = false;
    for (const auto& property : lines[1]["properties"]) {
        if (property["name"] == "status") {
            status = true;
            EXPECT_EQ(property["readOnly"], false);
            EXPECT_EQ(property["kind"], "non-list");
        }
    }
    EXPECT_TRUE(status);

    EXPECT_EQ(lines[2]["ok"], true);
    EXPECT_EQ(lines[2]["type"], "long");
    EXPECT_EQ(lines[3]["provisioned"], true);
    // No line of this script starts the feature set, so it is known to the shell but not running.
    EXPECT_EQ(lines[3]["started"], false);

    EXPECT_EQ(lines[4]["ok"], false);
    // The object holds the bare message, without the line number and "error: " that text mode puts
    // in front of it.
    EXPECT_EQ(lines[4]["error"], "No Method or Property named \"nope\" was found.");
    EXPECT_EQ(lines[5]["ok"], false);
    // Stops the test on an empty log, because the next checks read its first entry.
    ASSERT_FALSE(lines[5]["log"].empty());
    EXPECT_EQ(lines[5]["log"][0]["logger"], "library-loader");
    EXPECT_THAT(lines[5]["log"][0]["message"].get<std::string>(),
                HasSubstr("Unable to find service matching the name: class NoSuchService"));
    EXPECT_THAT(run.out, Not(HasSubstr("error: ")));  // the text form goes to stderr only

    // A failure before any command runs is an object as well.
    auto early = runShell({"--json", "--resources", "/nonexistent/resources", "libraries"});
    // A resource directory that does not exist counts as bad input, so this is 2 and not 1.
    EXPECT_EQ(early.exitCode, 2) << early.describe();
    auto failure = early.jsonLines();
    ASSERT_EQ(failure.size(), 1u) << early.describe();
    EXPECT_EQ(failure[0]["ok"], false);
    // The command is named although it never ran, so a reader can still tell what failed.
    EXPECT_EQ(failure[0]["command"], "libraries");
}

}  // namespace
}  // namespace shelltest
