// BusWorld: a private dbus-daemon, a resources folder and plexa-busd, for the bridge tests.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "HangGuard.h"
#include "ResourcesFolder.h"

namespace bustest {

// The bus name the bridge owns unless a test gives another.
inline const std::string kDest = "org.plexa.Unified";

// The outcome of a program run to its end.
struct ProgramRun {
    int exitCode = -1;
    bool hung = false;  // killed by the hang guard
    std::string out;
    std::string err;
    std::string describe() const;
};

// A child process whose standard output (and error) the test reads.
class Child {
public:
    Child() = default;
    // Starts `argv`; `input` (when given) becomes its standard input.
    explicit Child(const std::vector<std::string>& argv, bool mergeErr = false);
    ~Child();
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads output until a line containing `text` arrives; false when the child ends or the
    // guard passes first. Every line read is kept in `output()`.
    bool waitForLine(const std::string& text, std::chrono::seconds guard = plexatest::kHangGuard);
    // Sends `signal` and waits (bounded) for the end; the exit code, 128+signal when signalled,
    // -1 when it had to be killed.
    int stop(int signal, std::chrono::seconds guard = plexatest::kHangGuard);
    // Waits (bounded) for the child to end on its own.
    int wait(std::chrono::seconds guard = plexatest::kHangGuard);
    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }
    const std::string& errors() const { return errors_; }
    bool running() const { return pid_ > 0; }

private:
    void drain(int timeoutMs);
    int reap(std::chrono::seconds guard);
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string output_;
    std::string errors_;
    std::size_t scanned_ = 0;
};

// Runs `argv` to its end with a hang guard.
ProgramRun runProgram(const std::vector<std::string>& argv,
                      std::chrono::seconds guard = plexatest::kHangGuard);

// A private bus with the bridge on it. The daemon has its own configuration and socket in a
// fresh folder; plexa-busd serves the sample plug-ins, the probe plug-in and a plug-in whose
// library is missing.
class BusWorld {
public:
    struct Options {
        bool otherUsers = false;              // let every uid connect (the socket folder is 0755)
        std::vector<std::string> bridgeArgs;  // more plexa-busd arguments
        bool startBridge = true;
        bool ownByPolicyOnly = false;  // no name may be owned unless `extraConfig` allows it
        std::string extraConfig;       // more <busconfig> content for the daemon
    };

    BusWorld();
    explicit BusWorld(Options options);
    ~BusWorld();
    BusWorld(const BusWorld&) = delete;
    BusWorld& operator=(const BusWorld&) = delete;

    const std::string& address() const { return address_; }
    const std::string& folder() const { return folder_; }
    std::string resources() const { return resources_.root(); }

    // Starts plexa-busd with the world's bus and resources and `args`, and waits until its name
    // is owned. False (with the bridge's errors in `bridgeErrors`) when it does not come up.
    bool startBridge(const std::vector<std::string>& args, const std::string& name = kDest);
    // Stops the bridge with SIGTERM; its exit code.
    int stopBridge();
    // Waits (bounded) for the bridge to end on its own; its exit code.
    int waitBridge() { return bridge_.wait(); }
    // Stops the bus daemon.
    void stopDaemon() { daemon_.stop(SIGTERM); }
    std::string bridgeErrors() const { return bridge_.errors(); }
    pid_t bridgePid() const { return bridge_.pid(); }

    // The real clients, on this bus.
    ProgramRun busctl(std::vector<std::string> args) const;
    ProgramRun gdbus(std::vector<std::string> args) const;
    // Debian's python3 with python3-dbus, running `script` with BUS_ADDRESS set.
    ProgramRun python(const std::string& script, std::vector<std::string> args = {}) const;
    std::vector<std::string> pythonCommand(const std::string& script,
                                           std::vector<std::string> args = {}) const;
    // Writes a file in the world's folder; its path.
    std::string writeFile(const std::string& name, const std::string& content) const;

private:
    Options options_;
    std::string folder_;
    plexatest::ResourcesFolder resources_;
    std::string address_;
    Child daemon_;
    Child bridge_;
};

// Returns once `monitor` (a `gdbus monitor` of the bridge) surely sees the bridge's signals:
// gdbus names the owner before its match rules are in place, so a signal sent just after "is
// owned by" may pass unseen. Bumps the probe service's counter until the monitor shows a change;
// false if it never does. Leaves the monitor's output read up to that change.
bool awaitMonitoring(const BusWorld& world, Child& monitor);

}  // namespace bustest
