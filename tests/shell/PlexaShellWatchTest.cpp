// `watch PATH` ... `unwatch PATH`: changes printed in the background of a session, as they come,
// also while the shell waits for its next line; the watches end with the script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;

// Runs scripts with watch and unwatch through plexa-shell and checks what is printed, as text and
// as JSON. A watch prints a line when it starts, one for each change, and a closing line with the
// number of changes. The tests cover changes that come from the simulation while the input is
// idle, changes made by the script itself, watches on a remembered object, and misuse. The path
// below is a property that the simulation changes without any set from the script.
const std::string kRemote = "PresenceService/lastRemoteChange";

TEST(PlexaShellWatch, ChangesArePrintedWhileTheShellWaitsForItsNextLine) {
    // The simulation changes the property on its own; the script's next line only comes once a
    // change was printed, so the shell must print it while it waits for input.
    struct Case {
        bool json;
        std::string change;  // what a printed change holds
    };
    // The awaited text must not match the line that starts the watch. In text form that line has
    // one blank before the path, not two; in JSON it holds "path" where a change holds
    // "identifier".
    for (const Case& c : {Case{false, "  " + kRemote + "  "},
                          Case{true, "\"command\":\"watch\",\"identifier\":\"" + kRemote + "\""}}) {
        SCOPED_TRACE(c.json ? "json" : "text");
        // The input stays open after the first stage, and the unwatch is sent only once a change
        // has been seen.
        auto run = runShellInStages(
            onSamples(c.json ? std::vector<std::string>{"--json"} : std::vector<std::string>{}),
            {{"set PresenceService/simulationPeriod int:5\nfeature start 41\nwatch " + kRemote +
                  "\n",
              c.change},
             {"unwatch " + kRemote + "\nfeature stop 41\n", ""}});
        ASSERT_FALSE(run.hung) << run.describe();
        EXPECT_EQ(run.exitCode, 0) << run.describe();
        if (c.json) {
            const auto lines = run.jsonLines();
            // How many changes arrive first depends on timing, so the closing line is found by its
            // command, not by a fixed index.
            const auto end = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
                return line["command"] == "unwatch";
            });
            ASSERT_NE(end, lines.end()) << run.describe();
            // One change is certain, as the second stage waited for it. More may come before the
            // unwatch is read.
            EXPECT_GE((*end)["changes"].get<int>(), 1);
            EXPECT_EQ((*end)["ended"], "unwatch");
        } else {
            EXPECT_THAT(run.out, HasSubstr("stopped watching " + kRemote + " after "));
        }
    }
}

TEST(PlexaShellWatch, AWatchSeesTheScriptsOwnChangesAndEndsWithTheScript) {
    const std::string script =
        "watch PresenceService/status\n"
        "set PresenceService/status PresenceStatus:Away\n"
        "set PresenceService/status PresenceStatus:Busy\n";
    auto text = runShell(onSamples({}), script);
    ASSERT_EQ(text.exitCode, 0) << text.describe();
    // The pattern must match the whole output, which also fixes the order: each change line comes
    // before the value that its set prints, so "Away" appears twice.
    EXPECT_THAT(text.out, testing::MatchesRegex("watching PresenceService/status\n"
                                                "[0-9:.]+  PresenceService/status  Away\nAway\n"
                                                "[0-9:.]+  PresenceService/status  Busy\nBusy\n"
                                                "stopped watching PresenceService/status after 2 "
                                                "changes\n"));

    auto json = runShell(onSamples({"--json"}), script);
    ASSERT_EQ(json.exitCode, 0) << json.describe();
    const auto lines = json.jsonLines();
    // The six lines are the start, then a change and a set result for each of the two sets, then
    // the end. Changes are therefore at 1 and 3.
    ASSERT_EQ(lines.size(), 6u) << json.describe();
    // The whole object is compared, so an extra or missing field fails, while the order of the
    // keys does not matter.
    EXPECT_EQ(lines[0],
              nlohmann::json::parse(
                  R"({"command": "watch", "ok": true, "path": "PresenceService/status"})"));
    EXPECT_EQ(lines[1]["command"], "watch");
    EXPECT_EQ(lines[1]["value"], "Away");
    EXPECT_EQ(lines[3]["value"], "Busy");
    EXPECT_EQ(lines[5]["command"], "unwatch");
    EXPECT_EQ(lines[5]["changes"], 2);
    // No unwatch was given, so the reason differs from the "unwatch" seen when a script ends the
    // watch itself.
    EXPECT_EQ(lines[5]["ended"], "end of input");
}

TEST(PlexaShellWatch, APropertyOfARememberedObjectCanBeWatched) {
    auto run = runShell(onSamples({}),
                        "call ContactService/addContact -p addContact=string:displayName:Ada "
                        "-p addContact=string:email:ada@example.org\n"
                        "watch UnifiedBusinessObject:2/displayName\n"
                        "set UnifiedBusinessObject:2/displayName string:Ada_King\n"
                        "unwatch UnifiedBusinessObject:2/displayName\n"
                        "set UnifiedBusinessObject:2/displayName string:Ada\n");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_THAT(run.out,
                testing::ContainsRegex("  UnifiedBusinessObject:2/displayName  Ada_King\n"));
    // The last set comes after the unwatch, so it is not counted and prints only its own value,
    // with no change line between.
    EXPECT_THAT(run.out, HasSubstr("stopped watching UnifiedBusinessObject:2/displayName after 1 "
                                   "change\nAda\n"));
}

TEST(PlexaShellWatch, MisusesAreReportedAndTheSessionGoesOn) {
    struct Case {
        const char* what;
        std::string script;
        int exitCode;
        const char* message;
    };
    const std::vector<Case> cases{
        {"unwatch without a watch", "unwatch PresenceService/status\n", 2,
         "line 1: error: \"PresenceService/status\" is not watched"},
        {"the same path twice", "watch PresenceService/status\nwatch PresenceService/status\n", 2,
         "line 2: error: \"PresenceService/status\" is watched already"},
        {"no such property", "watch PresenceService/nothing\n", 1,
         "Cannot subscribe Property \"nothing\""},
        {"no path", "watch\n", 2, "usage: plexa-shell watch PATH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The added line succeeds, yet the exit code still tells of the earlier error. Its output
        // ends the line right after "PresenceService", so a printed path such as
        // PresenceService/status cannot match in its place.
        auto run = runShell(onSamples({}), c.script + "get PresenceService/serviceName\n");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.describe();
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.out, HasSubstr("PresenceService\n"));  // the next line still ran
    }
}

}  // namespace
}  // namespace shelltest
