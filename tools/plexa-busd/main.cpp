// plexa-busd: serves the services of PlexaUnified plug-ins on D-Bus.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "HostOptions.h"
#include "StopSignals.h"
#include "bus/BusBridge.h"
#include "framework/FrameworkVersion.h"
#include "framework/ServiceFactory.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedFactory.h"
#include "host/UnifiedFactoryAccess.h"
#include "plexalogger.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailed = 1;
constexpr int kBadInput = 2;
// After a stop signal, how long the call running then may take before plexa-busd exits anyway.
constexpr std::chrono::seconds kStopBound{10};

// What the command line asks for.
struct Options {
    std::string bus = "session";
    std::string name = "org.plexa.Unified";
    PlexaHost::HostOptions host;
    std::string logFile;
    bool revealSecrets = false;
    std::vector<unsigned int> allowUids;
    std::size_t recentObjects = 64;
    std::string traceFile;
    bool stallMonitor = false;
};

int fail(const std::string& message, int code) {
    // Hands the code back, so that main can report and leave in one return statement.
    std::cerr << "plexa-busd: " << message << '\n';
    return code;
}

// Declares the options on `app`; returns the --bus option, to tell whether it was given.
CLI::Option* declare(CLI::App& app, Options& options) {
    CLI::Option* bus = app.add_option(
        "--bus", options.bus,
        "session (default), system, or a D-Bus address such as unix:path=/run/x; without it, a "
        "bridge started by D-Bus activation joins the bus that started it");
    app.add_option("--name", options.name,
                   "the well-known bus name to own (default org.plexa.Unified)");
    options.host.addTo(app, "warning,bus-bridge=debug");
    app.add_option("--log-file", options.logFile,
                   "append log entries to this file instead of stderr");
    app.add_flag("--reveal-secrets", options.revealSecrets,
                 "send secure strings in clear instead of ********");
    app.add_option("--allow-uid", options.allowUids,
                   "also serve calls from this uid (repeatable); by default only the server's "
                   "own uid is served");
    app.add_option("--recent-objects", options.recentObjects,
                   "how many of the objects handed out last the bridge keeps alive (default 64)");
    app.add_option("--trace", options.traceFile,
                   "record task, call and load events and write them as a Chrome trace to this "
                   "file on WriteTrace, on SIGTERM/SIGINT and at exit");
    app.add_flag("--stall-monitor", options.stallMonitor,
                 "watch the dispatcher thread for stalls while nothing is queued (StallDetected)");
    app.set_version_flag("--version",
                         std::string("plexa-busd ") + PlexaUnified::FrameworkVersion::text());
    app.footer(
        "Objects: /org/plexa/Unified (ObjectManager), /org/plexa/Unified/<Service>, "
        "/org/plexa/Unified/objects/<GUID>.\nStops on SIGTERM or SIGINT. Exit codes: 0 "
        "stopped, 1 the bus or the framework failed, 2 bad input.");
    return bus;
}

// The system bus admits a name owner only with a policy file; the one this tool ships must be
// installed in one of the bus's policy folders.
std::string installedPolicy(const std::string& name) {
    // The first match wins; the name org.plexa.Unified is looked up as org.plexa.Unified.conf. A
    // folder that cannot be read counts as having no policy.
    for (const char* folder : {"/etc/dbus-1/system.d", "/usr/share/dbus-1/system.d",
                               "/usr/local/share/dbus-1/system.d"}) {
        const std::filesystem::path file = std::filesystem::path(folder) / (name + ".conf");
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error))
            return file.string();
    }
    return {};
}

// Whether a session bus can be found the way sd-bus looks for one: DBUS_SESSION_BUS_ADDRESS,
// else the socket $XDG_RUNTIME_DIR/bus.
bool sessionBusKnown() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// The bus that activated this process: the bus daemon sets DBUS_STARTER_ADDRESS (and
// DBUS_STARTER_BUS_TYPE) in the environment of a program its service file starts.
std::optional<std::string> starterBus() {
    if (const char* address = std::getenv("DBUS_STARTER_ADDRESS"); address && *address)
        return std::string(address);
    if (const char* type = std::getenv("DBUS_STARTER_BUS_TYPE");
        type && (std::string_view(type) == "session" || std::string_view(type) == "system"))
        return std::string(type);
    return std::nullopt;
}

// What is wrong with the bus asked for before connecting to it, or nothing.
std::optional<std::string> busProblem(const Options& options) {
    if (options.bus == "session" && !sessionBusKnown())
        return "no session bus is running (DBUS_SESSION_BUS_ADDRESS is not set and there is no "
               "$XDG_RUNTIME_DIR/bus); start one, e.g. \"dbus-run-session -- plexa-busd\", or "
               "give the address of a bus with --bus ADDRESS (see docs/dbus.md for a private "
               "bus)";
    if (options.bus == "system" && installedPolicy(options.name).empty())
        return "the system bus needs the policy file " + options.name +
               ".conf in /etc/dbus-1/system.d or /usr/share/dbus-1/system.d; install the one "
               "shipped in share/dbus-1/system.d (see docs/dbus.md)";
    return std::nullopt;
}

const char* levelName(PlexaLogLevel level) {
    switch (level) {
        case PLEXA_LOG_LEVEL_ERROR:
            return "error";
        case PLEXA_LOG_LEVEL_WARNING:
            return "warning";
        case PLEXA_LOG_LEVEL_INFO:
            return "info";
        case PLEXA_LOG_LEVEL_DEBUG:
            return "debug";
        // A level without a case of its own is written as "trace".
        default:
            return "trace";
    }
}

// Sends the log to `file` instead of stderr; false when it cannot be written.
bool logToFile(const std::string& file, bool levelsGiven) {
    auto stream = std::make_shared<std::ofstream>(file, std::ios::app);
    if (!*stream)
        return false;
    if (!levelsGiven)
        plexalogger::configure("info");
    auto lock = std::make_shared<std::mutex>();
    plexalogger::addSink([stream, lock](const plexalogger::LogEntry& entry) {
        std::lock_guard<std::mutex> guard(*lock);
        *stream << levelName(entry.level) << " [" << entry.logger << "] " << entry.file << ':'
                << entry.line << ' ' << entry.function << " - " << entry.message << std::endl;
    });
    plexalogger::setConsoleOutput(false);  // the file takes the entries --log shows
    return true;
}

// Applies the logging and resources options; the exit code of a problem, or nothing.
std::optional<int> setUp(Options& options) {
    if (auto problem = options.host.applyLog())
        return fail(*problem, kBadInput);
    if (!options.logFile.empty() && !logToFile(options.logFile, !options.host.logSpec.empty()))
        return fail("cannot write the log file \"" + options.logFile + "\"", kBadInput);
    if (auto problem = options.host.applyResources())
        return fail(*problem, kBadInput);
    if (auto problem = busProblem(options))
        return fail(*problem, kFailed);
    return std::nullopt;
}

PlexaUnified::Bus::BusBridgeOptions bridgeOptions(const Options& options) {
    PlexaUnified::Bus::BusBridgeOptions bridge;
    bridge.bus = options.bus;
    bridge.name = options.name;
    bridge.revealSecrets = options.revealSecrets;
    bridge.recentObjects = options.recentObjects;
    bridge.traceFile = options.traceFile;
    bridge.stallMonitor = options.stallMonitor;
    for (unsigned int uid : options.allowUids)
        bridge.allowedUids.insert(static_cast<uid_t>(uid));
    return bridge;
}

// Serves the bridge until a stop signal or the bus closes; the exit code.
int serve(const Options& options, PlexaBusd::StopSignals& signals) {
    auto factory = PlexaUnified::ServiceFactory::getInstance();
    factory->resetDispatcherThread();
    auto unified = PlexaUnified::UnifiedFactoryAccess::unifiedFactory();
    auto dispatcher = unified->getServicesDispatcher();

    std::atomic<bool> stop{false};
    std::atomic<int> code{kSuccess};
    auto wake = [dispatcher]() { dispatcher->enqueue([] {}, "plexa-busd::wake", true); };
    auto settings = bridgeOptions(options);
    settings.onClosed = [&stop, &code, wake](const std::string& reason) {
        std::cerr << "plexa-busd: " << reason << '\n';
        code = kFailed;
        stop = true;
        wake();
    };
    {
        std::unique_ptr<PlexaUnified::Bus::BusBridge> bridge;
        try {
            bridge = std::make_unique<PlexaUnified::Bus::BusBridge>(factory, settings);
        } catch (const std::exception& e) {
            unified->Reset();
            return fail(e.what(), kFailed);
        }
        // On a stop signal the bridge refuses new calls and fails the queued ones at once; the
        // loop below ends when the running call returns, or plexa-busd exits after kStopBound.
        signals.start([&stop, wake, &bridge] {
            bridge->requestStop();
            bridge->writeTrace();  // here, not in a signal handler
            stop = true;
            wake();
        });
        bridge->start();
        while (!stop) {
            factory->waitForDispatcherTask();
            try {
                factory->pumpAllDispatcherTasks();
            } catch (...) {
                // A services task that threw; the tasks behind it run on the next round.
                std::cerr << "plexa-busd: a services task threw\n";
            }
        }
        bridge->stop();
        signals.finished();
    }
    unified->Reset();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("plexa-busd: serve the services of PlexaUnified plug-ins on D-Bus.", "plexa-busd");
    Options options;
    CLI::Option* busOption = declare(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return app.exit(e);
        std::cerr << "plexa-busd: " << e.what() << "\nrun \"plexa-busd --help\" for the options\n";
        return kBadInput;
    }
    if (busOption->count() == 0)
        options.bus = starterBus().value_or(options.bus);
    if (auto code = setUp(options))
        return *code;
    // Signals are taken by one thread with sigwait; every other thread blocks them.
    PlexaBusd::StopSignals signals(kStopBound);
    return serve(options, signals);
}
