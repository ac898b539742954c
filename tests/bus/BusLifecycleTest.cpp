// The host's start and end: a name already owned, a bus that goes away, a stop signal while
// calls are queued.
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

// Runs the bridge program as a real process and judges it from outside: by exit code, by error
// text and by the answers a bus client gets. Exit code 0 stands for an ordered stop, 1 for a name
// or bus it cannot have, 2 for wrong usage. The stop test depends on its order: one call is held
// inside the dispatcher by a FIFO, others queue behind it, and only then is the signal sent.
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
    EXPECT_EQ(bump.out, "i 1\n") << bump.describe();
    EXPECT_EQ(world.stopBridge(), 0);
}

// Nothing signals the bridge here: it has to notice the lost connection and end by itself.
TEST(BusLifecycle, TheBridgeEndsWithAFailureWhenTheBusGoesAway) {
    BusWorld world;
    world.stopDaemon();
    EXPECT_EQ(world.waitBridge(), 1);
    EXPECT_NE(world.bridgeErrors().find("plexa-busd: the bus connection failed: "),
              std::string::npos)
        << world.bridgeErrors();
}

TEST(BusLifecycle, OnSigtermQueuedCallsFailAndTheRunningOneIsAnswered) {
    const std::string probe = "/org/plexa/Unified/ProbeService";
    const std::string probeInterface = "org.plexa.Unified.ProbeService";
    BusWorld world;
    const std::string fifo = world.folder() + "/gate";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SdBusClient client(world.address());
    // Sent without waiting; the reply is collected only after the gate has been fed.
    auto running = client.send(probe, probeInterface, "waitFor", [&](sd_bus_message* m) {
        return sd_bus_message_append(m, "s", fifo.c_str());
    });
    // The FIFO opens for writing once waitFor reads it: the dispatcher thread is inside it.
    int gate = -1;
    const auto deadline = std::chrono::steady_clock::now() + plexatest::kHangGuard;
    // A non-blocking open for writing fails with ENXIO while the FIFO has no reader, so each try
    // asks whether waitFor has got there. The Ping spaces the tries by a round trip.
    while (gate < 0 && std::chrono::steady_clock::now() < deadline) {
        client.wait(client.send(probe, "org.freedesktop.DBus.Peer", "Ping"));
        gate = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_TRUE(gate >= 0 || errno == ENXIO);
    }
    ASSERT_GE(gate, 0) << "waitFor never opened the FIFO";
    std::vector<std::shared_ptr<SdBusClient::Reply>> queued;
    for (int i = 0; i < 3; ++i)
        queued.push_back(client.send(probe, probeInterface, "bump"));
    // The bus thread answers a Ping after it has read the calls sent before it.
    auto ping = client.send(probe, "org.freedesktop.DBus.Peer", "Ping");
    client.wait(ping);
    ASSERT_TRUE(ping->ok());
    // Sent only after the Ping's answer: an earlier signal could find a bump still unread, and it
    // would then count as late, not queued.
    kill(world.bridgePid(), SIGTERM);
    // These errors must arrive while the gate is still unfed, so refusing the queue cannot wait
    // for the running call.
    for (const auto& reply : queued) {
        client.wait(reply);
        EXPECT_EQ(reply->errorName, "org.plexa.Unified.Error.Stopping");
        EXPECT_EQ(reply->errorMessage, "The bridge is stopping");
    }
    auto late = client.call(probe, probeInterface, "bump");
    EXPECT_EQ(late.errorName, "org.plexa.Unified.Error.Stopping");
    // The running call finishes and is answered; then the bridge ends.
    ASSERT_EQ(write(gate, "ab", 2), 2);
    // Closing the writing end gives waitFor its end of file; the 2 expected below is the number of
    // bytes written.
    close(gate);
    client.wait(running);
    ASSERT_TRUE(running->ok()) << running->errorName << ": " << running->errorMessage;
    std::int32_t read = 0;
    ASSERT_GE(sd_bus_message_read(running->message.get(), "i", &read), 0);
    EXPECT_EQ(read, 2);
    EXPECT_EQ(world.waitBridge(), 0);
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
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(run.err.rfind("plexa-busd: ", 0), 0u) << run.err;
    }
    auto version = runProgram({PLEXA_BUSD_BINARY, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("plexa-busd ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace bustest
