// Who may call: the server's own uid by default, others when allowed; the system bus only with
// the shipped policy.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "BusWorld.h"

namespace bustest {
namespace {

// Checks who may call the bridge and where it may own its name, by running clients under another
// uid and bridges on buses with different policies. The tests that switch user or need root skip
// themselves when they are not run as root. A refusal is judged by its message and by its effect:
// the probe's counter tells whether a refused call ran anyway. When the account does not exist,
// the uid below is -1 and the caller has to test for it.
uid_t nobodyUid() {
    const passwd* entry = getpwnam("nobody");
    return entry ? entry->pw_uid : static_cast<uid_t>(-1);
}

// busctl (or gdbus, with "gdbus" first) run as the user nobody.
ProgramRun asNobody(const BusWorld& world, std::vector<std::string> args) {
    std::vector<std::string> argv{"runuser", "-u", "nobody", "--"};
    if (!args.empty() && args.front() == "gdbus") {
        // gdbus takes --address after its subcommand and busctl takes it before, so the two
        // command lines are put together differently. With gdbus first, args needs the subcommand
        // as its second entry.
        argv.insert(argv.end(), {"gdbus", args[1], "--address", world.address()});
        argv.insert(argv.end(), args.begin() + 2, args.end());
    } else {
        argv.insert(argv.end(), {"busctl", "--address=" + world.address()});
        argv.insert(argv.end(), args.begin(), args.end());
    }
    return runProgram(argv);
}

TEST(BusSecurity, CallsFromAnotherUidAreRefusedUnlessAllowed) {
    if (geteuid() != 0 || nobodyUid() == static_cast<uid_t>(-1))
        GTEST_SKIP() << "needs root (runuser) and the user nobody";
    const std::vector<std::string> call{"call", kDest, "/org/plexa/Unified/ProbeService",
                                        "org.plexa.Unified.ProbeService", "bump"};
    {
        // The two blocks differ in --allow-uid alone, so the different outcome comes from that
        // option. The scopes also end the first world before the second one starts.
        BusWorld::Options options;
        options.otherUsers = true;
        BusWorld world(options);
        // gdbus is used for the refusal because it prints the D-Bus error name along with the
        // message, so AccessDenied itself can be checked.
        auto refused = asNobody(world, {"gdbus", "call", "--dest", kDest, "--object-path",
                                        "/org/plexa/Unified/ProbeService", "--method",
                                        "org.plexa.Unified.ProbeService.bump"});
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_NE(refused.err.find(
                      "GDBus.Error:org.freedesktop.DBus.Error.AccessDenied: Calls from uid " +
                      std::to_string(nobodyUid()) + " are refused: this bridge serves uid " +
                      std::to_string(geteuid()) + " only"),
                  std::string::npos)
            << refused.describe();
        // The refusal covers the standard interfaces too: another uid cannot even list the object
        // tree.
        auto introspect = asNobody(world, {"introspect", kDest, "/org/plexa/Unified"});
        EXPECT_NE(introspect.exitCode, 0) << introspect.describe();
        // The refused calls ran nothing: the counter is still at 0.
        auto counter = world.busctl({"get-property", kDest, "/org/plexa/Unified/ProbeService",
                                     "org.plexa.Unified.ProbeService", "counter"});
        // This read comes from the server's own uid and is therefore answered.
        EXPECT_EQ(counter.out, "i 0\n") << counter.describe();
        EXPECT_EQ(world.stopBridge(), 0);
    }
    {
        BusWorld::Options options;
        options.otherUsers = true;
        options.bridgeArgs = {"--allow-uid", std::to_string(nobodyUid())};
        BusWorld world(options);
        auto served = asNobody(world, call);
        EXPECT_EQ(served.out, "i 1\n") << served.describe();
        EXPECT_EQ(world.stopBridge(), 0);
    }
}

TEST(BusSecurity, TheSystemBusNeedsThePolicyFile) {
    BusWorld::Options options;
    // The bridge under test is started by hand against the system bus. The world is needed here
    // for its resources folder.
    options.startBridge = false;
    BusWorld world(options);
    // With the policy installed the bridge would get past this check, and the expected message
    // would not appear.
    if (access("/etc/dbus-1/system.d/org.plexa.Unified.conf", F_OK) == 0 ||
        access("/usr/share/dbus-1/system.d/org.plexa.Unified.conf", F_OK) == 0)
        GTEST_SKIP() << "the policy is installed on this machine";
    auto run = runProgram({PLEXA_BUSD_BINARY, "--bus", "system", "--resources", world.resources()});
    EXPECT_EQ(run.exitCode, 1) << run.describe();
    EXPECT_EQ(run.err,
              "plexa-busd: the system bus needs the policy file org.plexa.Unified.conf in "
              "/etc/dbus-1/system.d or /usr/share/dbus-1/system.d; install the one shipped in "
              "share/dbus-1/system.d (see docs/dbus.md)\n");
}

TEST(BusSecurity, TheShippedPolicyAdmitsTheBridgeWhereOwningNeedsAPolicy) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the shipped policy lets root own the name";
    // A bus configured like the system bus: no name may be owned unless a policy allows it.
    BusWorld::Options options;
    options.startBridge = false;
    options.ownByPolicyOnly = true;
    // The policy's path is a macro holding a string literal, joined to its neighbours at compile
    // time, so the bus reads the very file that is shipped.
    options.extraConfig = "  <include>" PLEXA_BUS_POLICY "</include>\n";
    BusWorld world(options);
    // A name outside the policy is tried first. Its refusal proves that this bus denies ownership
    // by default, so the success below is owed to the policy and not to a permissive bus.
    auto refused = runProgram({PLEXA_BUSD_BINARY, "--bus", world.address(), "--resources",
                               world.resources(), "--name", "org.example.NotInThePolicy"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("plexa-busd: cannot own the name \"org.example.NotInThePolicy\""),
              std::string::npos)
        << refused.describe();
    // startBridge was switched off in the options so that the refused attempt could run first; the
    // bridge proper starts here.
    ASSERT_TRUE(world.startBridge({})) << world.bridgeErrors();
    auto bump = world.busctl({"call", kDest, "/org/plexa/Unified/ProbeService",
                              "org.plexa.Unified.ProbeService", "bump"});
    EXPECT_EQ(bump.out, "i 1\n") << bump.describe();
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace bustest
