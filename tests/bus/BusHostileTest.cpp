// Hostile clients: very large calls, property names that are paths, texts D-Bus cannot carry,
// callers whose uid is unknown. Nothing of it may crash the bridge, run what was not asked for
// or leave a call without its one reply.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "BusWorld.h"
#include "SdBusClient.h"

namespace bustest {
namespace {

const std::string kProbe = "/org/plexa/Unified/ProbeService";
const std::string kProbeInterface = "org.plexa.Unified.ProbeService";
const std::string kProperties = "org.freedesktop.DBus.Properties";

// The peak resident memory of process `pid` (VmHWM), in bytes.
std::size_t peakMemory(pid_t pid) {
    // The kernel reports the high-water mark as a line such as "VmHWM:    2048 kB".
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        // substr(6) drops "VmHWM:"; stoull skips the blanks and stops before " kB". For 2048 kB
        // the result is 2048 * 1024 = 2097152 bytes.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    }
    // Reached when the process is gone or its status has no such line.
    return 0;
}

// Gives busctl's text, type first, such as "i 0\n". Tests compare it after refused calls to show
// that bump did not run.
std::string counter(const BusWorld& world) {
    return world.busctl({"get-property", kDest, kProbe, kProbeInterface, "counter"}).out;
}

TEST(BusHostile, ALargeByteArrayTakesASmallMultipleOfItsSize) {
    BusWorld world;
    SdBusClient client(world.address());
    SdBusClient other(world.address());
    ASSERT_TRUE(client.call(kProbe, kProbeInterface, "bump").ok());  // the probe is loaded
    // Taken after the probe is loaded, so that loading does not count as growth. The peak never
    // falls, so memory freed before the second reading is still included.
    const std::size_t before = peakMemory(world.bridgePid());
    // 16 << 20 is 16777216 bytes, a count that still fits the int32 answer read below.
    const std::string bytes(16u << 20, 'x');
    // send does not wait for the reply, which leaves room for the other client's Ping before wait
    // collects it.
    auto large = client.send(kProbe, kProbeInterface, "countBytes", [&](sd_bus_message* m) {
        return sd_bus_message_append_array(m, 'y', bytes.data(), bytes.size());
    });
    // Another client is answered meanwhile.
    EXPECT_TRUE(other.call(kProbe, "org.freedesktop.DBus.Peer", "Ping").ok());
    client.wait(large);
    ASSERT_TRUE(large->ok()) << large->errorName << ": " << large->errorMessage;
    std::int32_t counted = 0;
    ASSERT_GE(sd_bus_message_read(large->message.get(), "i", &counted), 0);
    EXPECT_EQ(counted, static_cast<std::int32_t>(bytes.size()));
    const std::size_t growth = peakMemory(world.bridgePid()) - before;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer keeps freed memory in quarantine and shadows the rest: no bound to check.
    (void)growth;
#else
    // Four times 16 MiB allows a peak growth of 64 MiB.
    EXPECT_LE(growth, 4 * bytes.size()) << "peak memory grew by " << growth << " bytes";
#endif
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusHostile, ArgumentsThatWouldTakeTooMuchMemoryAreRefusedBeforeAnythingRuns) {
    BusWorld world;
    SdBusClient client(world.address());
    // 4 Mi empty arrays: 16 MiB on the wire, far more as decoded values.
    auto refused = client.call(kProbe, kProbeInterface, "bump", [](sd_bus_message* m) {
        // Opens an array whose elements are byte arrays. Each empty element costs only its 4-byte
        // length on the wire, and 4 << 20 = 4194304 of them make the 16 MiB.
        int r = sd_bus_message_open_container(m, 'a', "ay");
        for (int i = 0; r >= 0 && i < (4 << 20); ++i)
            r = sd_bus_message_append_array(m, 'y', "", 0);
        // The loop stops at the first negative result, and that error is passed on instead of
        // closing the container.
        return r < 0 ? r : sd_bus_message_close_container(m);
    });
    EXPECT_EQ(refused.errorName, "org.freedesktop.DBus.Error.LimitsExceeded")
        << refused.errorMessage;
    // 268435456 bytes are 256 MiB. The limit is on all calls in progress together, hence the
    // advice to try again.
    EXPECT_EQ(refused.errorMessage,
              "The calls in progress would hold more than 268435456 bytes; try again later");
    EXPECT_EQ(counter(world), "i 0\n");
    // An ordinary call right afterwards must pass: the refused one may not go on counting against
    // the limit.
    EXPECT_TRUE(client.call(kProbe, kProbeInterface, "bump").ok());
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusHostile, PropertiesReachExactlyOnePropertyAndNothingElseRuns) {
    BusWorld world;
    struct Case {
        const char* member;
        const char* name;
        const char* message;
    };
    // Names with slashes must be taken whole: "counter/bump" may reach neither counter nor bump.
    // Plain "bump" does exist, but as a method, so it gets its own message.
    const Case cases[] = {
        {"Get", "bump/", "No Method or Property named \"bump/\" was found."},
        {"Get", "counter/bump", "No Method or Property named \"counter/bump\" was found."},
        {"Get", "/bump", "No Method or Property named \"/bump\" was found."},
        {"Get", "getcounter", "No Method or Property named \"getcounter\" was found."},
        {"Get", "bump", "\"bump\" is a method, not a property"},
        {"Set", "bump/", "No Method or Property named \"bump/\" was found."},
        {"Set", "counter/bump", "No Method or Property named \"counter/bump\" was found."},
    };
    SdBusClient client(world.address());
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.member) + " " + each.name);
        auto reply = client.call(kProbe, kProperties, each.member, [&](sd_bus_message* m) {
            // Get takes interface and name; Set also takes a variant, here the int32 5. The
            // signature has to fit the member, or the call would fail before the name is looked
            // at.
            if (std::string(each.member) == "Get")
                return sd_bus_message_append(m, "ss", kProbeInterface.c_str(), each.name);
            return sd_bus_message_append(m, "ssv", kProbeInterface.c_str(), each.name, "i", 5);
        });
        EXPECT_EQ(reply.errorName, "org.freedesktop.DBus.Error.UnknownProperty");
        EXPECT_EQ(reply.errorMessage, each.message);
    }
    EXPECT_EQ(counter(world), "i 0\n") << "a property access ran a method";
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusHostile, EveryCallGetsExactlyOneReplyWhateverItsTexts) {
    BusWorld world;
    SdBusClient client(world.address());
    auto thrown = client.call(kProbe, kProbeInterface, "failBadly");
    EXPECT_EQ(thrown.errorName, "org.plexa.Unified.Error.PluginException");
    // \xef\xbf\xbd is U+FFFD in UTF-8. D-Bus strings must be valid UTF-8, so each bad byte of the
    // exception's text is replaced and the rest is kept.
    EXPECT_EQ(thrown.errorMessage,
              "Plug-in code threw an exception: caf\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd broken");
    auto nul = client.call(kProbe, kProbeInterface, "nulText");
    // A NUL byte is not replaced: the call fails with an error, so it still gets its one reply.
    EXPECT_EQ(nul.errorName, "org.plexa.Unified.Error.Unrepresentable");
    EXPECT_EQ(nul.errorMessage,
              "Method \"nulText\" answered a text holding a NUL byte, which D-Bus cannot carry");
    auto latin = client.call(kProbe, kProbeInterface, "latinText");
    // Unlike the NUL case, a returned text with an invalid byte is repaired and the call succeeds.
    ASSERT_TRUE(latin.ok()) << latin.errorName << ": " << latin.errorMessage;
    // The string belongs to the message, so it may be used only while latin is alive.
    const char* text = nullptr;
    ASSERT_GE(sd_bus_message_read(latin.message.get(), "s", &text), 0);
    EXPECT_STREQ(text, "caf\xef\xbf\xbd");
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusHostile, ACallerWhoseUidIsUnknownIsNeverAdmitted) {
    // The marker some code uses for "no uid" is allowed explicitly; an ANONYMOUS caller, whose
    // uid the bus does not know, is still refused.
    BusWorld::Options options;
    options.extraConfig = "  <auth>ANONYMOUS</auth>\n  <allow_anonymous/>\n";
    // 4294967295 is 2^32 - 1, the value of -1 as a 32-bit uid.
    options.bridgeArgs = {"--allow-uid", "4294967295"};
    BusWorld world(options);
    SdBusClient anonymous(world.address(), true);
    auto refused = anonymous.call(kProbe, kProbeInterface, "bump");
    EXPECT_EQ(refused.errorName, "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(refused.errorMessage.rfind("Calls from uid (unknown) are refused", 0), 0u)
        << refused.errorMessage;
    // Read through busctl, whose uid is known and admitted, so the answer shows the probe's real
    // state.
    EXPECT_EQ(counter(world), "i 0\n");
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace bustest
