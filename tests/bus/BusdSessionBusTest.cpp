// plexa-busd without a session bus: it says so, and how to give one, before it tries to connect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "BusWorld.h"

namespace bustest {
namespace {

// Runs the plexa-busd binary through env(1) in two environments that offer no session bus, then
// checks the exit code, standard error and an empty standard output for each.
TEST(BusdSessionBus, WithoutASessionBusItSaysNoneIsRunningAndHowToGiveOne) {
    const std::filesystem::path empty = std::filesystem::path(testing::TempDir()) /
                                        ("plexa-busd-runtime-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    struct Case {
        const char* what;
        std::vector<std::string> environment;  // given to env(1) before the program
    };
    // Both cases unset DBUS_SESSION_BUS_ADDRESS, because a bus inherited from the session that
    // runs the tests would otherwise be found.
    const std::vector<Case> cases{
        {"no runtime folder", {"-u", "DBUS_SESSION_BUS_ADDRESS", "-u", "XDG_RUNTIME_DIR"}},
        {"a runtime folder without a bus",
         {"-u", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR=" + empty.string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv{"/usr/bin/env"};
        argv.insert(argv.end(), c.environment.begin(), c.environment.end());
        argv.push_back(PLEXA_BUSD_BINARY);
        auto run = runProgram(argv);
        EXPECT_EQ(run.exitCode, 1) << run.describe();
        // A reverse search limited to position 0 matches only at the very start, so anything
        // printed ahead of the message fails here.
        EXPECT_EQ(run.err.rfind("plexa-busd: no session bus is running", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("--bus ADDRESS"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("docs/dbus.md"), std::string::npos) << run.err;
        // This is the system's text for ENOMEDIUM, a bare error that tells the user nothing about
        // buses.
        EXPECT_EQ(run.err.find("No medium found"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace bustest
