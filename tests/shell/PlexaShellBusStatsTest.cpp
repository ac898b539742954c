// plexa-shell stats and top with --bus: a running bridge's figures through its Diagnostics
// interface, on a private dbus-daemon with a real plexa-busd.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

#include "BusWorld.h"
#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;

// The interface name below is also what the figures give as a member's "service", so the tests use
// it both to make the calls and to find their entry.
const std::string kProbe = "/org/plexa/Unified/ProbeService";
const std::string kProbeInterface = "org.plexa.Unified.ProbeService";

// Two calls made through busctl give the bridge known figures, which are then read as JSON, as
// text and through top. All three go to the same running bridge, so the counts from the start of
// the test still hold for the later reads.
TEST(PlexaShellBusStats, ReadsTheBridgesFiguresAsTheSameTypedSections) {
    bustest::BusWorld world;
    // Each call has to succeed, because the entry looked for below must show exactly 2 calls and 0
    // failures.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(world.busctl({"call", bustest::kDest, kProbe, kProbeInterface, "bump"}).exitCode,
                  0);
    auto run = runShell({"--json", "stats", "--bus", world.address()});
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    auto lines = run.jsonLines();
    // The sections are then picked by position (0 dispatcher, 1 threads, 2 libraries, 3 members),
    // so a wrong count must end the test here.
    ASSERT_EQ(lines.size(), 4u) << run.describe();
    EXPECT_EQ(lines[0]["section"], "dispatcher");
    EXPECT_TRUE(lines[0]["tasksRun"].is_number_unsigned());
    EXPECT_EQ(lines[1]["threads"], 4);
    // Searches the whole list, so the test does not depend on the order of the libraries or on
    // which others are listed.
    bool probeInjected = false;
    for (const auto& library : lines[2]["libraries"])
        probeInjected =
            probeInjected || (library["name"] == "BusProbe" && library["state"] == "injected" &&
                              library["loadMicros"].get<long long>() > 0);
    EXPECT_TRUE(probeInjected) << lines[2].dump();
    bool bumped = false;
    for (const auto& member : lines[3]["members"])
        bumped = bumped || (member["service"] == kProbeInterface && member["member"] == "bump" &&
                            member["calls"] == 2 && member["failures"] == 0);
    EXPECT_TRUE(bumped) << lines[3].dump();
    EXPECT_TRUE(lines[3]["unrecordedCalls"].is_number_unsigned());

    // The text form and top read the same properties.
    auto text = runShell({"stats", "--bus", world.address()});
    EXPECT_EQ(text.exitCode, 0) << text.describe();
    // The " +" accepts any number of blanks before the count, so column padding may change without
    // breaking the match.
    EXPECT_THAT(text.out, testing::ContainsRegex(kProbeInterface + "/bump +2 calls, 0 failed"));
    // The "q" is the input handed to the shell. Only the first line is checked, so the number of
    // lines top prints does not matter.
    auto top = runShell({"--json", "top", "--bus", world.address()}, "q");
    ASSERT_EQ(top.exitCode, 0) << top.describe();
    EXPECT_EQ(top.jsonLines().front()["command"], "top");
    EXPECT_EQ(top.jsonLines().front()["section"], "dispatcher");
    EXPECT_EQ(world.stopBridge(), 0);
}

// The first row uses a live bus on which the asked name has no owner, the other two a socket path
// that does not exist. The two failures must be told apart by their message, since both exit with
// 1.
TEST(PlexaShellBusStats, NoBridgeOrNoBusFailsWithExitOne) {
    bustest::BusWorld world;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"stats", "--bus", world.address(), "--name", "org.plexa.Nobody"},
         "cannot read org.plexa.Unified.Diagnostics.Dispatcher from org.plexa.Nobody"},
        {{"stats", "--bus", "unix:path=" + world.folder() + "/no-such-socket"},
         "cannot connect to the bus"},
        {{"top", "--bus", "unix:path=" + world.folder() + "/no-such-socket"},
         "cannot connect to the bus"},
    };
    for (const auto& [arguments, text] : cases) {
        // The command and its last argument together tell the rows apart, as "stats" occurs twice.
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        auto run = runShell(arguments, "q");
        EXPECT_EQ(run.exitCode, 1) << run.describe();
        EXPECT_THAT(run.err, HasSubstr(text));
    }
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(PlexaShellBusStats, AnotherUidIsRefusedTheFiguresLikeEveryCall) {
    // Gives null when the system has no such user, which the condition below turns into a skip.
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root (runuser) and the user nobody";
    bustest::BusWorld::Options options;
    // Has to be set before the world is built, since the constructor takes the options.
    options.otherUsers = true;
    bustest::BusWorld world(options);
    // Goes through runProgram because runuser must be the program started, with the shell as its
    // command. The "--" ends runuser's own options, so "--bus" reaches the shell.
    auto refused = bustest::runProgram(
        {"runuser", "-u", "nobody", "--", PLEXA_SHELL_BINARY, "stats", "--bus", world.address()});
    EXPECT_EQ(refused.exitCode, 1) << refused.describe();
    // The uid is taken from the user's entry because it differs between systems; with 65534 the
    // text would be "Calls from uid 65534 are refused".
    EXPECT_THAT(refused.err,
                HasSubstr("Calls from uid " + std::to_string(nobody->pw_uid) + " are refused"));
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace shelltest
