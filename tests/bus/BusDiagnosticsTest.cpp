// org.plexa.Unified.Diagnostics on the root: typed properties, the same uid rules as every call,
// StallDetected without task names, and the trace written on WriteTrace and on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "BusWorld.h"

namespace bustest {
namespace {

const std::string kRoot = "/org/plexa/Unified";
const std::string kDiagnostics = "org.plexa.Unified.Diagnostics";
const std::string kProbe = "/org/plexa/Unified/ProbeService";
const std::string kProbeInterface = "org.plexa.Unified.ProbeService";

// Prints the Diagnostics properties as python3-dbus receives them: each value's D-Bus type and
// the figures the test compares.
const char* const kReadDiagnostics = R"PY(
import os, dbus
bus = dbus.bus.BusConnection(os.environ["BUS_ADDRESS"])
root = bus.get_object("org.plexa.Unified", "/org/plexa/Unified", introspect=False)
p = root.GetAll("org.plexa.Unified.Diagnostics", dbus_interface="org.freedesktop.DBus.Properties")
d = p["Dispatcher"]
print("dispatcher", len(d), type(d[0]).__name__, type(d[2]).__name__,
      "ran" if d[2] > 0 else "none", "running" if d[3] else "idle", d[4])
print("pool", len(p["Pool"]), int(p["Pool"][0]))
for name, state, error, load, inject in p["Libraries"]:
    print("library", name, state.replace(" ", "_"), "timed" if load > 0 else "untimed",
          "error" if error else "")
for scope, member, calls, failures, kinds, mean, p50, p99, top in p["Members"]:
    kinds = ",".join("%s=%d" % (k, v) for k, v in sorted(kinds.items()))
    print("member", scope or "-", member, int(calls), int(failures), kinds or "-",
          type(p99).__name__, "ordered" if p50 <= p99 <= 2 * top + 1 else "disordered")
print("unrecorded", int(p["UnrecordedCalls"]), "tracing", bool(p["Tracing"]),
      "monitor", bool(p["StallMonitor"]))
)PY";

// A plain substring search. Expected texts mostly end in "\n" so that a longer line does not
// match: "pool 4 4\n" is not found in "pool 4 40\n".
bool has(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos;
}

// Makes calls with known outcomes, then reads all properties once and compares the counts that
// those calls must have left.
TEST(BusDiagnostics, PropertiesHoldTheFrameworkAndCallFiguresAsTypedValues) {
    BusWorld world;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(world.busctl({"call", kDest, kProbe, kProbeInterface, "bump"}).exitCode, 0);
    // The next three calls are meant to fail, each in a different way, so their exit codes are not
    // checked; the failures are looked for in the Members figures instead.
    world.busctl({"call", kDest, kProbe, kProbeInterface, "noSuchMember"});
    // The member takes two strings and gets one. It exists, so the failure is counted under its
    // own name.
    world.busctl({"call", kDest, "/org/plexa/Unified/ContactService",
                  "org.plexa.Unified.ContactService", "addContact_ss", "s", "only one"});
    world.busctl({"call", kDest, "/org/plexa/Unified/BrokenService",
                  "org.plexa.Unified.BrokenService", "anything"});
    auto run = world.python(kReadDiagnostics);
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    const std::string& out = run.out;
    // The running task is the bridge's own answer to this GetAll.
    EXPECT_TRUE(has(out, "dispatcher 9 Int32 UInt64 ran running BusBridge::serve\n")) << out;
    // Four fields in the Pool structure, the first of which is 4.
    EXPECT_TRUE(has(out, "pool 4 4\n")) << out;
    // The space before the line end is expected: print puts a separator before the empty error
    // text.
    EXPECT_TRUE(has(out, "library BusProbe injected timed \n")) << out;
    // The script turns the state's space into an underscore. Either timing is accepted, since only
    // the state and the error matter for a library that failed to load.
    EXPECT_TRUE(has(out, "library Broken load_failed untimed error\n") ||
                has(out, "library Broken load_failed timed error\n"))
        << out;
    // Three calls, no failure, and "-" for an empty map of failure kinds. "ordered" means that p50
    // <= p99 <= 2 * top + 1 held for the last four figures.
    EXPECT_TRUE(has(out, "member org.plexa.Unified.ProbeService bump 3 0 - UInt64 ordered\n"))
        << out;
    EXPECT_TRUE(has(out,
                    "member org.plexa.Unified.ContactService addContact_ss 1 1 "
                    "ParametersRejected=1 UInt64 ordered\n"))
        << out;
    // A name that no member has is counted as "(unknown)" with an empty scope, printed as "-", so
    // the caller's text noSuchMember does not become an entry.
    EXPECT_TRUE(has(out, "member - (unknown) 1 1 MemberNotFound=1 UInt64 ordered\n")) << out;
    // With no service to ask for an interface, the object path serves as the scope.
    EXPECT_TRUE(has(out,
                    "member /org/plexa/Unified/BrokenService (service unavailable) 1 1 "
                    "ServiceNotLoaded=1 UInt64 ordered\n"))
        << out;
    // Busiest first: bump's three calls lead.
    EXPECT_LT(out.find("member org.plexa.Unified.ProbeService bump"), out.find("member -"));
    // No call was left out of the figures, and this world asked for neither tracing nor the stall
    // monitor.
    EXPECT_TRUE(has(out, "unrecorded 0 tracing False monitor False\n")) << out;
    // The bridge is ended with SIGTERM; the expected 0 makes a clean shutdown part of each test
    // that does this.
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusDiagnostics, TheInterfaceIsReadOnlyAndWriteTraceNeedsATraceFile) {
    BusWorld world;
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The fourth row shows that WriteTrace accepts no argument, so a caller cannot choose which
    // file is written.
    const Case cases[] = {
        {{"set-property", kDest, kRoot, kDiagnostics, "Tracing", "b", "true"},
         "Property \"Tracing\" is read-only."},
        {{"get-property", kDest, kRoot, kDiagnostics, "Stacks"},
         "No property \"Stacks\" in org.plexa.Unified.Diagnostics"},
        {{"call", kDest, kRoot, kDiagnostics, "WriteTrace"},
         "Tracing is off: the bridge was started without a trace file"},
        {{"call", kDest, kRoot, kDiagnostics, "WriteTrace", "s", "/tmp/elsewhere.json"},
         "Method \"WriteTrace\" takes arguments \"\", the call gave \"s\""},
        {{"call", kDest, kRoot, kDiagnostics, "Reset"},
         "No method \"Reset\" at /org/plexa/Unified"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.error);
        auto run = world.busctl(each.args);
        // Any failure code will do; the text on the error stream tells the cases apart.
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(has(run.err, each.error)) << run.describe();
    }
    // busctl shows each property's D-Bus type first.
    struct Typed {
        const char* property;
        const char* prefix;
    };
    // busctl prints the signature, then the value. A structure starts with its first field, so the
    // 4 of Pool is a figure; an array starts with its length, so the 5 of Libraries counts
    // entries.
    for (const Typed& each :
         {Typed{"Dispatcher", "(ixtbsxsxt) "}, Typed{"Pool", "(uuut) 4 "},
          Typed{"Libraries", "a(ssstt) 5 "}, Typed{"Members", "a(sstta{st}tttt) "},
          Typed{"UnrecordedCalls", "t 0"}, Typed{"Tracing", "b false"}}) {
        SCOPED_TRACE(each.property);
        auto typed = world.busctl({"get-property", kDest, kRoot, kDiagnostics, each.property});
        // rfind with position 0 can match only at the start, which makes this a "starts with"
        // test.
        EXPECT_EQ(typed.out.rfind(each.prefix, 0), 0u) << typed.describe();
    }
    EXPECT_EQ(world.stopBridge(), 0);
}

TEST(BusDiagnostics, AnotherUidIsRefusedTheFiguresLikeEveryCall) {
    const passwd* nobody = getpwnam("nobody");
    // The null check also protects the use of nobody->pw_uid below; GTEST_SKIP leaves the test at
    // once.
    if (geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root (runuser) and the user nobody";
    BusWorld::Options options;
    options.otherUsers = true;
    BusWorld world(options);
    // The refused call is a property read, so this covers reading as well as method calls.
    auto refused = runProgram({"runuser", "-u", "nobody", "--", "gdbus", "call", "--address",
                               world.address(), "--dest", kDest, "--object-path", kRoot, "--method",
                               "org.freedesktop.DBus.Properties.Get", kDiagnostics, "Dispatcher"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(
        has(refused.err, "Calls from uid " + std::to_string(nobody->pw_uid) + " are refused"))
        << refused.describe();
    EXPECT_EQ(world.stopBridge(), 0);
}

// Opens the FIFO for writing once the probe's waitFor has opened it for reading, which proves
// that call is running on the dispatcher thread. -1 when the guard passes first.
int openWhenReaderArrives(const std::string& fifo) {
    // A steady clock, so a change of the system time can neither shorten nor stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + plexatest::kHangGuard;
    for (;;) {
        // With O_NONBLOCK, opening a FIFO for writing fails with ENXIO while nobody reads it. A
        // blocking open would wait for the reader and could outlast the deadline.
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // Only ENXIO is worth another try. An open descriptor is returned to the caller, who must
        // close it; any other error, or the deadline, returns the -1. errno is looked at only
        // after open has failed.
        if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() >= deadline)
            return fd;
        // With no descriptors to watch, poll is just a pause of 5 ms between tries.
        poll(nullptr, 0, 5);  // no reader yet
    }
}

// A call held on a gate past the guard execution time, with nothing else enqueued: the stall
// monitor finds it and the bridge broadcasts StallDetected with numbers only; the task's name
// stays behind the uid rules, in the Dispatcher property.
TEST(BusDiagnostics, AStallIsBroadcastWithoutTheTaskName) {
    BusWorld::Options options;
    options.bridgeArgs = {"--stall-monitor"};
    BusWorld world(options);
    Child monitor({"gdbus", "monitor", "--address", world.address(), "--dest", kDest}, true);
    // A signal is not kept for listeners that come later, so the monitor must be known to listen
    // before the stall is caused.
    ASSERT_TRUE(awaitMonitoring(world, monitor)) << monitor.output();
    const std::string fifo = world.folder() + "/gate";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Runs as a child in the background, because this call cannot return until the test writes to
    // the gate.
    Child slow({"gdbus", "call", "--address", world.address(), "--dest", kDest, "--object-path",
                kProbe, "--method", kProbeInterface + ".waitFor", fifo});
    const int gate = openWhenReaderArrives(fifo);
    ASSERT_GE(gate, 0) << "waitFor never opened the FIFO";
    // Waits while the gate is still shut, so the signal must come during the stall and not after
    // the call has ended.
    ASSERT_TRUE(monitor.waitForLine("/org/plexa/Unified: " + kDiagnostics + ".StallDetected ("))
        << monitor.output();
    // One byte lets waitFor go on; the slow call must then still end with success, stalled or not.
    ASSERT_EQ(write(gate, "x", 1), 1);
    close(gate);
    EXPECT_EQ(slow.wait(), 0);
    monitor.stop(SIGTERM);
    const std::string& seen = monitor.output();
    // The find cannot miss, since waitForLine has just seen this text. Cutting at the line end
    // keeps other monitor output out of the checks below.
    const std::string signal = seen.substr(seen.find(".StallDetected ("));
    const std::string line = signal.substr(0, signal.find('\n'));
    EXPECT_TRUE(has(line, "(int64 ")) << line;
    EXPECT_FALSE(has(line, "BusBridge")) << line;
    EXPECT_FALSE(has(line, "waitFor")) << line;
    auto dispatcher = world.busctl({"get-property", kDest, kRoot, kDiagnostics, "Dispatcher"});
    ASSERT_EQ(dispatcher.exitCode, 0) << dispatcher.describe();
    // The longest task since the last snapshot is the stalled one; one stall counted.
    EXPECT_TRUE(has(dispatcher.out, "\"BusBridge::serve\"")) << dispatcher.out;
    // Takes the text from the last space on, which is the last of the nine Dispatcher fields: the
    // stall count, here 1.
    EXPECT_EQ(dispatcher.out.substr(dispatcher.out.rfind(' ')), " 1\n") << dispatcher.out;
    auto flag = world.busctl({"get-property", kDest, kRoot, kDiagnostics, "StallMonitor"});
    EXPECT_EQ(flag.out, "b true\n");
    EXPECT_EQ(world.stopBridge(), 0);
}

// Checks a trace file with python3's json module; prints what the test compares.
const char* const kCheckTrace = R"PY(
import json, sys
with open(sys.argv[1]) as f:
    trace = json.load(f)
events = trace["traceEvents"]
print("categories", " ".join(sorted({e["cat"] for e in events})))
print("phases", " ".join(sorted({e["ph"] for e in events})))
for name in sorted({e["name"] for e in events if e["cat"] == "call"}):
    print("call", name)
print("loads", " ".join(sorted({e["name"] for e in events if e["cat"] == "load"})))
)PY";

TEST(BusDiagnostics, TheTraceIsWrittenOnRequestAndOnSigtermAndHoldsNoArgument) {
    BusWorld::Options options;
    // The trace path lies in the world's folder, which is known only once the world exists, so the
    // bridge is started by hand afterwards.
    options.startBridge = false;
    BusWorld world(options);
    const std::string trace = world.folder() + "/trace.json";
    ASSERT_TRUE(world.startBridge({"--trace", trace})) << world.bridgeErrors();
    ASSERT_EQ(world.busctl({"call", kDest, kProbe, kProbeInterface, "bump"}).exitCode, 0);
    // These two values exist to be searched for in the trace later; the call must succeed, or
    // their absence would prove little.
    auto added = world.busctl({"call", kDest, "/org/plexa/Unified/ContactService",
                               "org.plexa.Unified.ContactService", "addContact_ss", "ss",
                               "Grace Hopper", "grace@example.org"});
    ASSERT_EQ(added.exitCode, 0) << added.describe();
    auto written = world.busctl({"call", kDest, kRoot, kDiagnostics, "WriteTrace"});
    ASSERT_EQ(written.exitCode, 0) << written.describe();
    // The answer is a string and a number: the path of the file written comes first, and the
    // number is left unchecked.
    EXPECT_EQ(written.out.rfind("st \"" + trace + "\" ", 0), 0u) << written.out;
    // json.load raises an error on a cut-off or malformed file, so exit code 0 already proves that
    // the file is complete JSON.
    auto first = world.python(kCheckTrace, {trace});
    ASSERT_EQ(first.exitCode, 0) << first.describe();
    // Both lines in one search: exactly these three categories, and no phase but "X", the complete
    // event that holds start and duration together.
    EXPECT_TRUE(has(first.out, "categories call load task\nphases X\n")) << first.out;
    EXPECT_TRUE(has(first.out, "call org.plexa.Unified.ProbeService.bump\n")) << first.out;
    EXPECT_TRUE(has(first.out, "call org.plexa.Unified.ContactService.addContact_ss\n"))
        << first.out;
    EXPECT_TRUE(has(first.out, "BusProbe")) << first.out;
    // Written before the WriteTrace call ended: its own Call event comes with the next write.
    EXPECT_FALSE(has(first.out, "Diagnostics.WriteTrace")) << first.out;
    // The raw text is searched rather than the parsed events, so an argument would be found in
    // whatever field it landed.
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(has(text.str(), "Grace")) << "an argument value reached the trace";
    EXPECT_FALSE(has(text.str(), "grace@example.org"));

    EXPECT_EQ(world.stopBridge(), 0);  // SIGTERM
    // The same path is read again after the bridge has ended. The WriteTrace call missing from the
    // first file must now be there, which shows that the file was written anew at shutdown.
    auto last = world.python(kCheckTrace, {trace});
    ASSERT_EQ(last.exitCode, 0) << last.describe();
    EXPECT_TRUE(has(last.out, "call org.plexa.Unified.Diagnostics.WriteTrace\n")) << last.out;
}

TEST(BusDiagnostics, ATraceFileThatCannotBeWrittenStopsTheStart) {
    BusWorld::Options options;
    options.startBridge = false;
    BusWorld world(options);
    // Runs the bridge program directly and waits for its end: the folder "no/such" does not exist,
    // so it must give up with exit code 1 rather than serve without a trace.
    auto run = runProgram({PLEXA_BUSD_BINARY, "--bus", world.address(), "--resources",
                           world.resources(), "--trace", world.folder() + "/no/such/trace.json"});
    EXPECT_EQ(run.exitCode, 1) << run.describe();
    EXPECT_TRUE(
        has(run.err, "cannot write the trace file \"" + world.folder() + "/no/such/trace.json\""))
        << run.describe();
}

}  // namespace
}  // namespace bustest
