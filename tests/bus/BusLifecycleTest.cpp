// The host's start and end: a name already owned, a bus that goes away.
#include <gtest/gtest.h>

#include "BusWorld.h"

namespace bustest {
namespace {

// Covers how plexa-busd ends when it cannot start or cannot go on: exit code 1 for a name already
// owned or a lost bus, 2 for bad arguments. The messages are checked as well, since they are what
// the user sees.
TEST(BusLifecycle, ASecondBridgeCannotOwnTheNameAndSaysSo) {
    BusWorld world;
    auto second =
        runProgram({PLEXA_BUSD_BINARY, "--bus", world.address(), "--resources", world.resources()});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(
        second.err,
        "plexa-busd: cannot own the name \"org.plexa.Unified\": another connection owns it\n");
    EXPECT_EQ(second.out, "");
    // The first one goes on serving.
    auto bump = world.busctl({"call", kDest, "/org/plexa/Unified/ProbeService",
                              "org.plexa.Unified.ProbeService", "bump"});
    // The answer 1 shows that the counter starts fresh and that the failed second process left the
    // owner undisturbed.
    EXPECT_EQ(bump.out, "i 1\n") << bump.describe();
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusLifecycle, TheBridgeEndsWithAFailureWhenTheBusGoesAway) {
    BusWorld world;
    // Only the bus is stopped. waitBridge() then waits for the bridge to notice the loss and exit
    // without being asked.
    world.stopDaemon();
    EXPECT_EQ(world.waitBridge(), 1);
    EXPECT_NE(world.bridgeErrors().find("plexa-busd: the bus connection failed: "),
              std::string::npos)
        << world.bridgeErrors();
}

TEST(BusLifecycle, UsageErrorsExitWithTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--no-such-option"},
          std::vector<std::string>{"--resources", "/nonexistent/plexa"},
          std::vector<std::string>{"--log", "nonsense=level"}}) {
        std::vector<std::string> argv{PLEXA_BUSD_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        SCOPED_TRACE(args.front());
        auto run = runProgram(argv);
        EXPECT_EQ(run.exitCode, 2) << run.describe();
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(run.err.rfind("plexa-busd: ", 0), 0u) << run.err;
    }
    auto version = runProgram({PLEXA_BUSD_BINARY, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("plexa-busd ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace bustest
