// Threads: a slow call holds up only the calls behind it on the dispatcher thread, a caller that
// disconnects mid-call loses nothing on the server side, and calls the bus thread has read ahead
// are answered without waiting for more traffic.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "BusWorld.h"
#include "SdBusClient.h"

namespace bustest {
namespace {

const std::string kProbe = "/org/plexa/Unified/ProbeService";
const std::string kProbeInterface = "org.plexa.Unified.ProbeService";

// Opens the FIFO for writing once the probe's waitFor has opened it for reading, which proves
// that call is running on the dispatcher thread. -1 when the guard passes first.
int openWhenReaderArrives(const std::string& fifo) {
    const auto deadline = std::chrono::steady_clock::now() + plexatest::kHangGuard;
    for (;;) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() >= deadline)
            return fd;
        poll(nullptr, 0, 5);  // no reader yet
    }
}

std::vector<std::string> slowCall(const BusWorld& world, const std::string& fifo) {
    return {"gdbus", "call",          "--address", world.address(), "--dest",
            kDest,   "--object-path", kProbe,      "--method",      kProbeInterface + ".waitFor",
            fifo};
}

TEST(BusThreading, ASlowCallDoesNotStopTheBusThread) {
    BusWorld world;
    const std::string fifo = world.folder() + "/gate";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Child slow(slowCall(world, fifo));
    const int gate = openWhenReaderArrives(fifo);
    ASSERT_GE(gate, 0) << "waitFor never opened the FIFO";
    // The dispatcher thread is inside waitFor: the bus thread still answers, refuses and queues.
    auto ping = world.busctl({"call", kDest, kProbe, "org.freedesktop.DBus.Peer", "Ping"});
    EXPECT_EQ(ping.exitCode, 0) << ping.describe();
    Child queued(
        {"busctl", "--address=" + world.address(), "call", kDest, kProbe, kProbeInterface, "bump"});
    ASSERT_EQ(write(gate, "abc", 3), 3);
    close(gate);
    EXPECT_EQ(slow.wait(), 0);
    EXPECT_EQ(slow.output(), "(3,)\n");
    EXPECT_EQ(queued.wait(), 0);
    EXPECT_EQ(queued.output(), "i 2\n");  // ran after the slow call, which counted 1
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusThreading, ACallerThatDisconnectsMidCallLosesNothingOnTheServer) {
    BusWorld world;
    const std::string fifo = world.folder() + "/gate";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Child slow(slowCall(world, fifo));
    const int gate = openWhenReaderArrives(fifo);
    ASSERT_GE(gate, 0);
    slow.stop(SIGKILL);  // the caller goes away while its call runs
    ASSERT_EQ(write(gate, "xy", 2), 2);
    close(gate);
    // The call ran to its end (it counted itself) and nothing is left pending.
    auto counter = world.busctl({"get-property", kDest, kProbe, kProbeInterface, "counter"});
    EXPECT_EQ(counter.out, "i 1\n") << counter.describe();
    auto pending = world.busctl(
        {"get-property", kDest, "/org/plexa/Unified", "org.plexa.Unified.Bridge", "PendingCalls"});
    EXPECT_EQ(pending.out, "u 1\n") << "the Get itself is the one pending call";
    auto bump = world.busctl({"call", kDest, kProbe, kProbeInterface, "bump"});
    EXPECT_EQ(bump.out, "i 2\n") << bump.describe();
    EXPECT_EQ(world.stopBridge(), 0);
}

// The first call of a new caller makes the bus thread ask the daemon for the caller's uid; the
// calls sent right behind it arrive during that question and wait, read, inside the bridge's
// connection. Each must still be answered, in order, although nothing more comes on the bus.
TEST(BusThreading, CallsReadAheadDuringTheCallersUidLookupAreAllAnsweredInOrder) {
    BusWorld world;
    SdBusClient client(world.address());
    std::vector<std::shared_ptr<SdBusClient::Reply>> replies;
    for (int i = 0; i < 16; ++i)
        replies.push_back(client.send(kProbe, kProbeInterface, "bump"));
    for (std::size_t i = 0; i < replies.size(); ++i) {
        client.wait(replies[i]);
        ASSERT_TRUE(replies[i]->ok()) << i << ": " << replies[i]->errorName;
        int value = 0;
        ASSERT_GE(sd_bus_message_read(replies[i]->message.get(), "i", &value), 0);
        EXPECT_EQ(value, static_cast<int>(i) + 1);
    }
    EXPECT_EQ(world.stopBridge(), 0);
}

}  // namespace
}  // namespace bustest
