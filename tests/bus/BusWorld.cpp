// BusWorld: a private dbus-daemon, a resources folder and plexa-busd, for the bridge tests.
#include "BusWorld.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ExecArguments.h"

// Runs programs as child processes with captured output and, on top of that, sets up a throwaway
// bus with the bridge connected to it. A child's pipes are read in one place, drain, which
// waitForLine and reap call while they wait, so a child with much to write does not block on a
// full pipe during those waits. Start-up has a fixed order: folder and resources, then the daemon,
// whose printed address is needed before the bridge can start. The command helpers go through
// runProgram, which bounds each run with a guard.
extern char** environ;

namespace bustest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ProgramRun::describe() const {
    std::ostringstream text;
    text << "exit code " << exitCode << (hung ? " (hung, killed)" : "") << "\n--- stdout:\n"
         << out << "--- stderr:\n"
         << err;
    return text.str();
}

Child::Child(const std::vector<std::string>& argv, bool mergeErr) {
    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps these descriptors out of every other child; a copy of a write end held
    // by a long-lived process would keep the reader from ever seeing the end of the stream. The
    // dup2 actions below produce descriptors 1 and 2 without that flag.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, mergeErr ? outPipe[1] : errPipe[1], STDERR_FILENO);
    std::vector<std::string> copy = argv;
    std::vector<char*> raw = plexatest::execArguments(copy);
    const int spawned = posix_spawnp(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write ends, or read would never return 0 after the child ends.
    // With mergeErr nobody holds the error pipe's write end after this, so that stream ends at
    // once.
    close(outPipe[1]);
    close(errPipe[1]);
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

Child::~Child() {
    // Stopping comes before closing because it also reaps the process and reads its last output,
    // and may itself close the descriptors and set them to -1.
    if (pid_ > 0)
        stop(SIGKILL);
    if (outFd_ >= 0)
        close(outFd_);
    if (errFd_ >= 0)
        close(errFd_);
}

Child::Child(Child&& other) noexcept {
    *this = std::move(other);
}

Child& Child::operator=(Child&& other) noexcept {
    // Swapping hands the old process to the other object. In "bridge_ = Child(argv)" the temporary
    // then holds the previous bridge and kills it when the statement ends; a moved-from new object
    // holds pid -1 and has nothing to clean up.
    std::swap(pid_, other.pid_);
    std::swap(outFd_, other.outFd_);
    std::swap(errFd_, other.errFd_);
    std::swap(output_, other.output_);
    std::swap(errors_, other.errors_);
    std::swap(scanned_, other.scanned_);
    return *this;
}

void Child::drain(int timeoutMs) {
    // A stream that has already ended has descriptor -1, which poll ignores. One call waits at
    // most once and reads at most 4096 bytes per stream, so callers loop.
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0)
        return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        // POLLHUP matters as much as POLLIN: a closed pipe with no data left may report only the
        // hang-up, and the read of 0 bytes is what marks the stream as ended.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
            continue;
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            (i == 0 ? output_ : errors_).append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            close(fds[i].fd);
            (i == 0 ? outFd_ : errFd_) = -1;
        }
    }
}

bool Child::waitForLine(const std::string& text, std::chrono::seconds guard) {
    const auto deadline = Clock::now() + guard;
    for (;;) {
        auto found = output_.find(text, scanned_);
        if (found != std::string::npos) {
            auto end = output_.find('\n', found);
            // The next search starts behind this line, so waiting twice for the same text needs a
            // second occurrence.
            scanned_ = end == std::string::npos ? output_.size() : end + 1;
            return true;
        }
        // Checked after the search, so text brought by the last drain is still found even when the
        // stream has closed or the time is up.
        if (outFd_ < 0 || Clock::now() >= deadline)
            return false;
        drain(100);
    }
}

int Child::reap(std::chrono::seconds guard) {
    const auto deadline = Clock::now() + guard;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // Once reaped, the pid may be reused by the system; clearing it keeps a later stop
            // from signalling a stranger.
            pid_ = -1;
            while (outFd_ >= 0 || errFd_ >= 0) {
                const std::size_t before = output_.size() + errors_.size();
                drain(1000);
                // The exit can be noticed before the last output was read. A drain that merely
                // closes one stream adds no bytes but is progress, so the loop gives up only when
                // nothing came and both streams are still open, as when a grandchild holds them.
                if (output_.size() + errors_.size() == before && outFd_ >= 0 && errFd_ >= 0)
                    break;
            }
            // Signals are reported as a shell does: SIGTERM (15) gives 143 and SIGKILL (9) gives
            // 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() >= deadline)
            return -1;
        if (outFd_ >= 0 || errFd_ >= 0)
            drain(50);
        else {
            pollfd none{-1, 0, 0};
            poll(&none, 0, 20);  // the child closed its output; only its end is awaited
        }
    }
}

int Child::wait(std::chrono::seconds guard) {
    if (pid_ <= 0)
        return -1;
    const int code = reap(guard);
    // A pid that is still set tells that the guard passed and the child lives. The second reap
    // collects the killed process, but its 137 is dropped so that the caller sees -1.
    if (code == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        reap(plexatest::kHangGuard);
    }
    return code;
}

int Child::stop(int signal, std::chrono::seconds guard) {
    if (pid_ <= 0)
        return -1;
    // A child that has ended but was not reaped still holds its pid, so the signal reaches no
    // other process and wait returns the original exit code.
    kill(pid_, signal);
    return wait(guard);
}

ProgramRun runProgram(const std::vector<std::string>& argv, std::chrono::seconds guard) {
    ProgramRun run;
    Child child(argv);
    run.exitCode = child.wait(guard);
    // Real exits give 0 to 255 and signals 128 or more, so -1 is left for the guard.
    run.hung = run.exitCode == -1;
    run.out = child.output();
    run.err = child.errors();
    return run;
}

// ---------------------------------------------------------------------------------------------

BusWorld::BusWorld() : BusWorld(Options()) {}

BusWorld::BusWorld(Options options) : options_(std::move(options)) {
    std::string pattern = (fs::temp_directory_path() / "plexa-bus-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern becomes the folder's name. The
    // folder starts out as 0700, which is why other users need the chmod below to reach the
    // socket.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    if (options_.otherUsers)
        chmod(folder_.c_str(), 0755);

    // Resources: the samples, the probe, and a plug-in whose library is missing.
    const fs::path services = resources_.services();
    for (const char* sample : {"Contacts", "Presence", "Accounts"})
        fs::create_directory_symlink(fs::path(PLEXA_SAMPLE_RESOURCES) / "services" / sample,
                                     services / sample);
    fs::create_directory_symlink(fs::path(PLEXA_PROBE_RESOURCES) / "services" / "BusProbe",
                                 services / "BusProbe");
    resources_.writeManifest("Broken",
                             plexatest::manifest("Broken", "Broken",
                                                 "  <services><service name=\"BrokenService\" "
                                                 "id=\"901\"/></services>\n"));

    const std::string socket = folder_ + "/bus";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(folder_ + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path="
        << socket
        << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
        << (options_.otherUsers ? "    <allow user=\"*\"/>\n" : "")
        << "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
        << (options_.ownByPolicyOnly ? "" : "    <allow own=\"*\"/>\n") << "  </policy>\n"
        << options_.extraConfig << "</busconfig>\n";
    daemon_ = Child({"dbus-daemon", "--config-file=" + folder_ + "/bus.conf", "--nofork",
                     "--nopidfile", "--print-address=1"});
    if (!daemon_.waitForLine("unix:"))
        throw std::runtime_error("dbus-daemon did not start: " + daemon_.errors());
    std::istringstream lines(daemon_.output());
    std::getline(lines, address_);
    // Connecting to a Unix socket needs write permission on it, and the socket exists only once
    // the daemon has printed its address.
    if (options_.otherUsers)
        chmod(socket.c_str(), 0777);
    if (options_.startBridge && !startBridge(options_.bridgeArgs))
        throw std::runtime_error("plexa-busd did not come up: " + bridge_.errors());
}

BusWorld::~BusWorld() {
    // The clients' side goes first and the folder last, when no process uses it any more. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    bridge_.stop(SIGKILL);
    daemon_.stop(SIGTERM);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

// The name must be the one that the arguments make the bridge own; otherwise the wait below runs
// into its timeout and the result is false.
bool BusWorld::startBridge(const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> argv{PLEXA_BUSD_BINARY,    "--bus",           address_,
                                  "--resources",        resources_.root(), "--log-file",
                                  folder_ + "/busd.log"};
    argv.insert(argv.end(), args.begin(), args.end());
    bridge_ = Child(argv);
    // The name appearing on the bus is the bridge's readiness; gdbus waits for NameOwnerChanged.
    const ProgramRun waited =
        gdbus({"wait", "--timeout", std::to_string(plexatest::kHangGuard.count()), name});
    return waited.exitCode == 0 && bridge_.running();
}

int BusWorld::stopBridge() {
    return bridge_.stop(SIGTERM);
}

ProgramRun BusWorld::busctl(std::vector<std::string> args) const {
    args.insert(args.begin(), {"busctl", "--address=" + address_});
    return runProgram(args);
}

ProgramRun BusWorld::gdbus(std::vector<std::string> args) const {
    // gdbus takes the address after the command word.
    args.insert(args.begin() + (args.empty() ? 0 : 1), {"--address", address_});
    // The first argument must be the command word: {"wait", "--timeout", "5", name} becomes gdbus
    // wait --address A --timeout 5 name.
    args.insert(args.begin(), "gdbus");
    return runProgram(args);
}

std::vector<std::string> BusWorld::pythonCommand(const std::string& script,
                                                 std::vector<std::string> args) const {
    // env sets the variable for this child alone, and -u turns off Python's buffering so that
    // waitForLine sees each print as it happens.
    std::vector<std::string> argv{
        "/usr/bin/env", "BUS_ADDRESS=" + address_, "/usr/bin/python3", "-u", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

ProgramRun BusWorld::python(const std::string& script, std::vector<std::string> args) const {
    return runProgram(pythonCommand(script, std::move(args)));
}

std::string BusWorld::writeFile(const std::string& name, const std::string& content) const {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << content;
    return path;
}

bool awaitMonitoring(const BusWorld& world, Child& monitor) {
    if (!monitor.waitForLine("is owned by"))
        return false;
    // A missed signal is not repeated, so each try sends a new one and waits only two seconds for
    // it. The number of bumps varies, so a test must read the counter afterwards instead of
    // assuming its value.
    for (int tries = 0; tries < 15; ++tries) {
        world.busctl({"call", kDest, "/org/plexa/Unified/ProbeService",
                      "org.plexa.Unified.ProbeService", "bump"});
        if (monitor.waitForLine("{'counter': <", std::chrono::seconds(2)))
            return true;
    }
    return false;
}

}  // namespace bustest
