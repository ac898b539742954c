// One method round trip through the D-Bus bridge (plexa-busd serving AccountService) against a
// minimal service written directly on sd-bus doing the same work (find an authenticator id by
// provider name), both in their own process on one private dbus-daemon, called with sd-bus.
//
//   bus_bench                      runs the benchmarks
//   bus_bench --serve-peer ADDR    (internal) the minimal peer service
//
// With PLEXA_BUSD_BASELINE=<plexa-busd of another build> (and PLEXA_BUSD_BASELINE_RESOURCES=<its
// resources folder>) a second bridge from that build serves as org.plexa.Baseline on the same bus,
// so a change can be measured against the build before it in one run
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=N). A third bridge of this
// build, started with --trace, serves as org.plexa.Traced: the cost of tracing per call (two
// events: the dispatcher's task and the bridge's Call event).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <systemd/sd-bus.h>

#include "foundation/TraceRecorder.h"
#include "host/CallStatistics.h"

// Handed to posix_spawnp, so the child processes inherit this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the peer service

const std::map<std::string, unsigned int>& providers() {
    // Finch has to stay 1877 here: roundTrip treats another id as a failed call, from this peer
    // and from the bridge alike.
    static const std::map<std::string, unsigned int> table{
        {"Raven", 1201}, {"Finch", 1877}, {"KITE", 1001}};
    return table;
}

// Handler for one call. A negative return makes sd-bus answer with an error; an unknown provider
// is no error and gets the id 0. The match is exact, so "Finch" gives 1877 and "finch" gives 0.
int findAuthenticatorId(sd_bus_message* call, void*, sd_bus_error*) {
    const char* provider = nullptr;
    // The string read here belongs to the message, so it must not be freed and is valid only as
    // long as the message is.
    int r = sd_bus_message_read(call, "s", &provider);
    if (r < 0)
        return r;
    auto found = providers().find(provider);
    return sd_bus_reply_method_return(call, "u", found == providers().end() ? 0u : found->second);
}

// The signatures have to agree with the handler: "s" is what it reads and "u" is what it replies.
// sd-bus keeps using the table while the object is registered, which is why it has static
// lifetime.
const sd_bus_vtable kPeerVtable[] = {
    SD_BUS_VTABLE_START(0), SD_BUS_METHOD("findAuthenticatorId", "s", "u", findAuthenticatorId, 0),
    SD_BUS_VTABLE_END};

int servePeer(const char* address) {
    sd_bus* bus = nullptr;
    // The address and the bus-client flag must be set before the start. The flag makes the
    // connection say hello to the daemon, without which it could not own a name.
    if (sd_bus_new(&bus) < 0 || sd_bus_set_address(bus, address) < 0 ||
        sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0)
        return 1;
    sd_bus_slot* slot = nullptr;
    // The object is added before the name is requested. World waits for the name to gain an owner,
    // so once that happens the object is already there to answer the first call.
    if (sd_bus_add_object_vtable(bus, &slot, "/org/example/Peer", "org.example.Peer", kPeerVtable,
                                 nullptr) < 0 ||
        sd_bus_request_name(bus, "org.example.Peer", 0) < 0)
        return 1;
    for (;;) {
        // A positive result means something was processed and more may be queued, so the loop goes
        // round again; it sleeps only on 0.
        int r = sd_bus_process(bus, nullptr);
        if (r < 0)
            return 0;  // the daemon went away
        if (r == 0 && sd_bus_wait(bus, UINT64_MAX) < 0)
            return 0;
    }
}

// ---------------------------------------------------------------- the world

pid_t spawn(const std::vector<std::string>& argv, int outFd = -1) {
    // Starts a program found through PATH and returns its process id without waiting for it. When
    // outFd is given, the child's standard output goes there; the caller keeps its own copy of the
    // descriptor and has to close it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    // posix_spawnp wants writable char pointers. The copy owns the characters those pointers refer
    // to, so it must live until the call has returned and must not be changed after raw is filled.
    std::vector<std::string> copy = argv;
    std::vector<char*> raw;
    for (auto& argument : copy)
        raw.push_back(argument.data());
    // The argument array has to end with a null pointer.
    raw.push_back(nullptr);
    pid_t pid = 0;
    // The error number is the return value here, not errno.
    const int r = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

// A private daemon with the bridge and the peer on it, shared by the benchmarks.
class World {
public:
    static World& get() {
        static World world;
        return world;
    }
    sd_bus* client() { return client_; }
    pid_t bridge() const { return bridge_; }
    pid_t peer() const { return peer_; }
    pid_t baseline() const { return baseline_; }
    pid_t traced() const { return traced_; }

    ~World() {
        sd_bus_flush_close_unref(client_);
        for (pid_t pid : {bridge_, traced_, baseline_, peer_, daemon_}) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

private:
    World() {
        std::string pattern = (fs::temp_directory_path() / "plexa-bus-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        const std::string address = "unix:path=" + folder_ + "/bus";
        std::ofstream(folder_ + "/bus.conf")
            << "<busconfig><type>session</type><listen>" << address
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow "
               "eavesdrop=\"true\"/><allow "
               "send_destination=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            throw std::runtime_error("pipe failed");
        daemon_ = spawn({"dbus-daemon", "--config-file=" + folder_ + "/bus.conf", "--nofork",
                         "--nopidfile", "--print-address=1"},
                        pipeFds[1]);
        close(pipeFds[1]);
        char line[512] = {};
        FILE* in = fdopen(pipeFds[0], "r");
        if (!in || !fgets(line, sizeof line, in))  // the address: the daemon listens
            throw std::runtime_error("dbus-daemon did not start");
        fclose(in);
        bridge_ =
            spawn({PLEXA_BUSD_BINARY, "--bus", address, "--resources", PLEXA_SAMPLE_RESOURCES});
        traced_ =
            spawn({PLEXA_BUSD_BINARY, "--bus", address, "--name", "org.plexa.Traced", "--resources",
                   PLEXA_SAMPLE_RESOURCES, "--trace", folder_ + "/trace.json"});
        peer_ = spawn({"/proc/self/exe", "--serve-peer", address});
        const char* baseline = std::getenv("PLEXA_BUSD_BASELINE");
        const char* baselineResources = std::getenv("PLEXA_BUSD_BASELINE_RESOURCES");
        if (baseline && *baseline)
            baseline_ =
                spawn({baseline, "--bus", address, "--name", "org.plexa.Baseline", "--resources",
                       baselineResources ? baselineResources : PLEXA_SAMPLE_RESOURCES});
        if (sd_bus_new(&client_) < 0 || sd_bus_set_address(client_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(client_, 1) < 0 || sd_bus_start(client_) < 0)
            throw std::runtime_error("cannot connect the client");
        waitForName("org.plexa.Unified");
        waitForName("org.example.Peer");
        waitForName("org.plexa.Traced");
        if (baseline_ > 0)
            waitForName("org.plexa.Baseline");
    }

    // Asks the daemon until the name has an owner (bounded).
    void waitForName(const char* name) {
        // A steady clock is used because a change of the system time must not shorten or stretch
        // the wait. The limit holds for each name separately.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            sd_bus_message* reply = nullptr;
            sd_bus_error error = SD_BUS_ERROR_NULL;
            int owned = 0;
            // A failed call leaves owned at 0 and so counts as "not yet"; the loop simply asks
            // again until the deadline.
            if (sd_bus_call_method(client_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s",
                                   name) >= 0)
                sd_bus_message_read(reply, "b", &owned);
            // Released on every pass, as the loop may ask many times before the name appears.
            sd_bus_message_unref(reply);
            sd_bus_error_free(&error);
            if (owned)
                return;
            // The owner connects in its own time; each check is one round trip to the daemon.
        }
        throw std::runtime_error(std::string(name) + " never appeared");
    }

    std::string folder_;
    pid_t daemon_ = -1;
    pid_t bridge_ = -1;
    pid_t peer_ = -1;
    pid_t baseline_ = -1;
    pid_t traced_ = -1;
    sd_bus* client_ = nullptr;
};

// CPU time the process has used so far, in nanoseconds: user + system, or user alone.
double cpuNanoseconds(pid_t pid, bool userOnly = false) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(userOnly ? user : user + system) * 1e9 /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One round trip per iteration; the counter "server_cpu" is the CPU time the serving process
// spent per call, which a loaded machine disturbs far less than the wall-clock time, and
// "server_user" the part of it spent outside the kernel.
void roundTrip(benchmark::State& state, const char* destination, const char* path,
               const char* interface, pid_t server) {
    sd_bus* bus = World::get().client();
    const double cpuBefore = cpuNanoseconds(server);
    const double userBefore = cpuNanoseconds(server, true);
    for (auto _ : state) {
        sd_bus_message* reply = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        unsigned int id = 0;
        const int r = sd_bus_call_method(bus, destination, path, interface, "findAuthenticatorId",
                                         &error, &reply, "s", "Finch");
        if (r < 0 || sd_bus_message_read(reply, "u", &id) < 0 || id != 1877) {
            state.SkipWithError(error.message ? error.message : "the call failed");
            sd_bus_error_free(&error);
            sd_bus_message_unref(reply);
            break;
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
    }
    if (state.iterations() > 0) {
        const double calls = static_cast<double>(state.iterations());
        state.counters["server_cpu"] =
            benchmark::Counter((cpuNanoseconds(server) - cpuBefore) * 1e-9 / calls);
        state.counters["server_user"] =
            benchmark::Counter((cpuNanoseconds(server, true) - userBefore) * 1e-9 / calls);
    }
}

void BM_BusRoundTrip_Bridge(benchmark::State& state) {
    // The process id passed last has to belong to the process that serves the given destination,
    // or server_cpu would describe the wrong one.
    roundTrip(state, "org.plexa.Unified", "/org/plexa/Unified/AccountService",
              "org.plexa.Unified.AccountService", World::get().bridge());
}
// The work is done in other processes while this one sleeps, so its own CPU time says little;
// wall-clock time sets the iteration count and the reported rate.
BENCHMARK(BM_BusRoundTrip_Bridge)->UseRealTime();

void BM_BusRoundTrip_BridgeTracing(benchmark::State& state) {
    roundTrip(state, "org.plexa.Traced", "/org/plexa/Unified/AccountService",
              "org.plexa.Unified.AccountService", World::get().traced());
}
BENCHMARK(BM_BusRoundTrip_BridgeTracing)->UseRealTime();

void BM_BusRoundTrip_Baseline(benchmark::State& state) {
    if (World::get().baseline() <= 0) {
        state.SkipWithError("PLEXA_BUSD_BASELINE is not set");
        return;
    }
    roundTrip(state, "org.plexa.Baseline", "/org/plexa/Unified/AccountService",
              "org.plexa.Unified.AccountService", World::get().baseline());
}
BENCHMARK(BM_BusRoundTrip_Baseline)->UseRealTime();

void BM_BusRoundTrip_SdBusPeer(benchmark::State& state) {
    roundTrip(state, "org.example.Peer", "/org/example/Peer", "org.example.Peer",
              World::get().peer());
}
BENCHMARK(BM_BusRoundTrip_SdBusPeer)->UseRealTime();

// What the bridge adds to every call it answers, alone: one CallStatistics::record among 24 keys
// (the two clock reads around the call are the dispatcher's kind, measured in dispatcher_bench).
void BM_CallStatistics_Record(benchmark::State& state) {
    static PlexaUnified::CallStatistics statistics;
    static const std::vector<std::string> members = [] {
        std::vector<std::string> names;
        for (int i = 0; i < 24; ++i)
            names.push_back("findAuthenticatorId" + std::to_string(i));
        return names;
    }();
    std::size_t i = static_cast<std::size_t>(state.thread_index());
    for (auto _ : state) {
        statistics.record("org.plexa.Unified.AccountService", members[i++ % members.size()],
                          PlexaUnified::HostOutcomeKind::Success, 40'000);
    }
}
BENCHMARK(BM_CallStatistics_Record)->Threads(1)->Threads(4)->UseRealTime();

// The cost of one trace event while tracing is on: a Call event with a member's name.
void BM_TraceRecorder_CallEvent(benchmark::State& state) {
    if (state.thread_index() == 0)
        plexa::TraceRecorder::start();
    std::int64_t start = 0;
    for (auto _ : state) {
        plexa::TraceRecorder::record(plexa::TraceRecorder::Category::Call,
                                     "org.plexa.Unified.AccountService.findAuthenticatorId",
                                     start++, 40'000);
    }
    if (state.thread_index() == 0)
        plexa::TraceRecorder::stop();
}
BENCHMARK(BM_TraceRecorder_CallEvent)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Has to come before Initialize and the argument check, which would reject --serve-peer as
    // unknown.
    if (argc == 3 && std::strcmp(argv[1], "--serve-peer") == 0)
        return servePeer(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
