// plexa-shell's monitor: the changes the presence feature set makes, bounded by count and time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;

// The simulation applies one remote presence change per period on the dispatcher thread.
const std::string kStartSimulation =
    "set PresenceService/simulationPeriod int:20\nfeature start 41\n";

TEST(PlexaShellMonitor, PrintsEachChangeTheFeatureSetMakesUntilTheCount) {
    auto run = runShell(onSamples({"--json"}),
                        kStartSimulation +
                            "monitor PresenceService/remoteChangeCount --count 3 --timeout 60\n"
                            "feature stop 41\n");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    auto lines = run.jsonLines();
    ASSERT_EQ(lines.size(), 7u) << run.describe();  // set, start, 3 changes, summary, stop
    int previous = 0;
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(lines[i]["identifier"], "PresenceService/remoteChangeCount");
        EXPECT_FALSE(lines[i]["time"].get<std::string>().empty());
        const int count = lines[i]["value"].get<int>();
        EXPECT_GT(count, previous);  // each change is a new one
        previous = count;
    }
    EXPECT_EQ(lines[5]["changes"], 3);
    EXPECT_EQ(lines[5]["ended"], "count");
}

TEST(PlexaShellMonitor, TextLinesCarryTimeIdentifierAndValue) {
    auto run = runShell(onSamples({}), kStartSimulation +
                                           "monitor PresenceService/lastRemoteChange --count 2 "
                                           "--timeout 60\n");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_THAT(run.out, testing::ContainsRegex(
                             "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}  "
                             "PresenceService/lastRemoteChange  [^ ]+@[^ ]+ [A-Za-z]+\n"));
}

TEST(PlexaShellMonitor, WatchesAPropertyReachedThroughAMethodWithParameters) {
    // The simulation also sets the presence of a contact with a simulated e-mail address.
    auto run =
        runShell(onSamples({"--json"}),
                 "call ContactService/addContact -p addContact=string:displayName:Alice "
                 "-p addContact=string:email:alice@example.com\n" +
                     kStartSimulation +
                     "monitor ContactService/findContact/presence "
                     "-p findContact=string:query:alice@example.com --count 1 --timeout 60\n");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    auto lines = run.jsonLines();
    ASSERT_EQ(lines.size(), 5u) << run.describe();  // add, set, start, the change, summary
    EXPECT_EQ(lines[3]["identifier"], "ContactService/findContact/presence");
    // Which simulated status alice has by then depends on how far the simulation has got.
    EXPECT_THAT(lines[3]["value"].get<std::string>(),
                testing::AnyOf("Available", "Away", "Busy", "DoNotDisturb", "Offline"));
    EXPECT_EQ(lines[4]["ended"], "count");
}

TEST(PlexaShellMonitor, TimeOutBeforeTheCountIsAFailureAndWithoutCountIsNot) {
    // Without the feature set nothing changes.
    auto counted = runShell(
        onSamples({"monitor", "PresenceService/status", "--count", "1", "--timeout", "0.2"}));
    EXPECT_EQ(counted.exitCode, 1) << counted.describe();
    EXPECT_THAT(counted.err, HasSubstr("timed out after 0.2 s with 0 of 1 changes"));

    auto bounded = runShell(onSamples({"monitor", "PresenceService/status", "--timeout", "0.2"}));
    EXPECT_EQ(bounded.exitCode, 0) << bounded.describe();
    EXPECT_EQ(bounded.out, "");
}

TEST(PlexaShellMonitor, AMonitorOfNoPropertyFailsWithTheInterpretersMessage) {
    auto run = runShell(onSamples({"monitor", "PresenceService/noSuchProperty", "--timeout", "5"}));
    EXPECT_EQ(run.exitCode, 1) << run.describe();
    EXPECT_THAT(run.err, HasSubstr("Cannot subscribe Property \"noSuchProperty\""));
}

}  // namespace
}  // namespace shelltest
