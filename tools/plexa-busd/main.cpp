// plexa-busd: serves the services of PlexaUnified plug-ins on D-Bus.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "HostOptions.h"
#include "bus/BusBridge.h"
#include "framework/FrameworkVersion.h"
#include "framework/ServiceFactory.h"
#include "framework/ServiceFactoryImpl.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedFactory.h"
#include "plexalogger.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailed = 1;
// After a stop signal, how long the call running then may take before plexa-busd exits anyway.
constexpr std::chrono::seconds kStopBound{10};
constexpr int kBadInput = 2;

// The system bus admits a name owner only with a policy file; the one this tool ships must be
// installed in one of the bus's policy folders.
std::string installedPolicy(const std::string& name) {
    for (const char* folder : {"/etc/dbus-1/system.d", "/usr/share/dbus-1/system.d",
                               "/usr/local/share/dbus-1/system.d"}) {
        const std::filesystem::path file = std::filesystem::path(folder) / (name + ".conf");
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error))
            return file.string();
    }
    return {};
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
        default:
            return "trace";
    }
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

int fail(const std::string& message, int code) {
    std::cerr << "plexa-busd: " << message << '\n';
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("plexa-busd: serve the services of PlexaUnified plug-ins on D-Bus.", "plexa-busd");
    std::string bus = "session";
    std::string name = "org.plexa.Unified";
    PlexaHost::HostOptions host;
    std::string logFile;
    bool revealSecrets = false;
    std::vector<unsigned int> allowUids;
    std::size_t recentObjects = 64;
    auto* busOption = app.add_option(
        "--bus", bus,
        "session (default), system, or a D-Bus address such as unix:path=/run/x; without it, a "
        "bridge started by D-Bus activation joins the bus that started it");
    app.add_option("--name", name, "the well-known bus name to own (default org.plexa.Unified)");
    host.addTo(app, "warning,bus-bridge=debug");
    app.add_option("--log-file", logFile, "append log entries to this file instead of stderr");
    app.add_flag("--reveal-secrets", revealSecrets,
                 "send secure strings in clear instead of ********");
    app.add_option("--allow-uid", allowUids,
                   "also serve calls from this uid (repeatable); by default only the server's "
                   "own uid is served");
    app.add_option("--recent-objects", recentObjects,
                   "how many of the objects handed out last the bridge keeps alive (default 64)");
    std::string traceFile;
    bool stallMonitor = false;
    app.add_option("--trace", traceFile,
                   "record task, call and load events and write them as a Chrome trace to this "
                   "file on WriteTrace, on SIGTERM/SIGINT and at exit");
    app.add_flag("--stall-monitor", stallMonitor,
                 "watch the dispatcher thread for stalls while nothing is queued (StallDetected)");
    app.set_version_flag("--version",
                         std::string("plexa-busd ") + PlexaUnified::FrameworkVersion::text());
    app.footer(
        "Objects: /org/plexa/Unified (ObjectManager), /org/plexa/Unified/<Service>, "
        "/org/plexa/Unified/objects/<GUID>.\nStops on SIGTERM or SIGINT. Exit codes: 0 "
        "stopped, 1 the bus or the framework failed, 2 bad input.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return app.exit(e);
        std::cerr << "plexa-busd: " << e.what() << "\nrun \"plexa-busd --help\" for the options\n";
        return kBadInput;
    }

    if (busOption->count() == 0)
        bus = starterBus().value_or(bus);

    if (auto problem = host.applyLog())
        return fail(*problem, kBadInput);
    auto logStream = std::make_shared<std::ofstream>();
    if (!logFile.empty()) {
        logStream->open(logFile, std::ios::app);
        if (!*logStream)
            return fail("cannot write the log file \"" + logFile + "\"", kBadInput);
        if (host.logSpec.empty())
            plexalogger::configure("info");
        auto lock = std::make_shared<std::mutex>();
        plexalogger::addSink([logStream, lock](const plexalogger::LogEntry& entry) {
            std::lock_guard<std::mutex> guard(*lock);
            *logStream << levelName(entry.level) << " [" << entry.logger << "] " << entry.file
                       << ':' << entry.line << ' ' << entry.function << " - " << entry.message
                       << std::endl;
        });
        plexalogger::setConsoleOutput(false);  // the file takes the entries --log shows
    }
    if (auto problem = host.applyResources())
        return fail(*problem, kBadInput);

    if (bus == "system" && installedPolicy(name).empty())
        return fail("the system bus needs the policy file " + name +
                        ".conf in /etc/dbus-1/system.d or /usr/share/dbus-1/system.d; install "
                        "the one shipped in share/dbus-1/system.d (see docs/dbus.md)",
                    kFailed);

    // Signals are taken by one thread with sigwait; every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto factory = PlexaUnified::ServiceFactory::getInstance();
    factory->resetDispatcherThread();
    auto* impl = dynamic_cast<PlexaUnified::ServiceFactoryImpl*>(factory.get());
    auto unified = impl ? impl->getUnifiedFactory() : nullptr;
    if (!unified)
        return fail("the service factory gives no unified factory", kFailed);
    auto dispatcher = unified->getServicesDispatcher();

    std::atomic<bool> stop{false};
    std::atomic<int> code{kSuccess};
    auto wake = [dispatcher]() { dispatcher->enqueue([] {}, "plexa-busd::wake", true); };

    PlexaUnified::Bus::BusBridgeOptions options;
    options.bus = bus;
    options.name = name;
    options.revealSecrets = revealSecrets;
    options.recentObjects = recentObjects;
    options.traceFile = traceFile;
    options.stallMonitor = stallMonitor;
    for (unsigned int uid : allowUids)
        options.allowedUids.insert(static_cast<uid_t>(uid));
    options.onClosed = [&stop, &code, wake](const std::string& reason) {
        std::cerr << "plexa-busd: " << reason << '\n';
        code = kFailed;
        stop = true;
        wake();
    };

    int result = kSuccess;
    {
        std::unique_ptr<PlexaUnified::Bus::BusBridge> bridge;
        try {
            bridge = std::make_unique<PlexaUnified::Bus::BusBridge>(factory, options);
        } catch (const std::exception& e) {
            unified->Reset();
            return fail(e.what(), kFailed);
        }
        // On a stop signal the bridge refuses new calls and fails the queued ones at once; the
        // loop below ends when the running call returns, or plexa-busd exits after kStopBound.
        std::mutex finishedLock;
        std::condition_variable finishedChanged;
        bool finished = false;
        std::thread signals([&, wake]() {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            bridge->requestStop();
            bridge->writeTrace();  // here, not in a signal handler
            stop = true;
            wake();
            std::unique_lock<std::mutex> lock(finishedLock);
            if (!finishedChanged.wait_for(lock, kStopBound, [&finished] { return finished; })) {
                std::cerr << "plexa-busd: a call did not return within " << kStopBound.count()
                          << " s of the stop signal; exiting\n";
                _exit(kFailed);
            }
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
        {
            std::lock_guard<std::mutex> lock(finishedLock);
            finished = true;
        }
        finishedChanged.notify_all();
        kill(getpid(), SIGTERM);  // releases the signal thread if no signal came
        signals.join();
        result = code;
    }
    unified->Reset();
    return result;
}
