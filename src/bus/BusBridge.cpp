// BusBridge: exports the reflected services and business objects on D-Bus.
#include "bus/BusBridge.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <utility>

#include "bus/BusErrors.h"
#include "bus/internal/BusConnection.h"
#include "bus/internal/BusDiagnostics.h"
#include "bus/internal/BusPaths.h"
#include "bus/internal/CallRouter.h"
#include "bus/internal/ObjectTable.h"
#include "bus/internal/PropertySignals.h"
#include "bus/internal/SessionStepRunner.h"
#include "bus/internal/StallSignal.h"
#include "bus/internal/ValueCodec.h"
#include "foundation/Logging.h"
#include "foundation/TraceRecorder.h"
#include "framework/ServiceFactory.h"
#include "framework/ServicesDispatcher.h"
#include "framework/StallMonitor.h"
#include "framework/UnifiedFactory.h"
#include "host/HostSession.h"
#include "host/UnifiedFactoryAccess.h"

namespace PlexaUnified::Bus {

namespace {

// Serves reflected services and business objects as D-Bus paths. A call arrives on the bus thread,
// is queued to the dispatcher thread, has its path resolved to a target, and becomes an
// interpreter request whose result is turned back into a bus value. Services are loaded when first
// addressed; business objects get a path when a result, property or signal first mentions them.
// Property notifiers are turned into change signals. The maps of services and objects belong to
// the dispatcher thread, while the stop flag and the counters are atomic. Callbacks hold the core
// weakly, so queued work and subscriptions do not keep it alive.
PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("bus-bridge");
    return instance;
}

constexpr const char* kFile = "src/bus/BusBridge";

// The name of the task that serves a call, made once: longer than a short string, it would cost
// an allocation per call.
const std::string& serveTaskName() {
    static const std::string name = "BusBridge::serve";
    return name;
}

// Queues the task that serves `call` on the dispatcher thread. A template of this file only, so
// the task's type is no symbol of the library.
template <typename Served>
void queueServing(ServicesDispatcher& dispatcher, std::weak_ptr<Served> weak,
                  std::shared_ptr<IncomingCall> call) {
    dispatcher.enqueue(
        [weak = std::move(weak), call = std::move(call)]() mutable {
            if (auto served = weak.lock()) {
                served->serveAndRecycle(std::move(call));
            }
        },
        serveTaskName(), false);
}

}  // namespace

// The parts, wired: the connection reads calls and hands them here; the router answers them on
// the dispatcher thread through the object table, the step runner and the codec; the object
// table's hooks subscribe and announce each path.
struct BusBridge::Core : std::enable_shared_from_this<BusBridge::Core>, BusOutbox {
    Core(std::shared_ptr<ServiceFactory> serviceFactory, BusBridgeOptions bridgeOptions)
        : factory(std::move(serviceFactory)),
          dispatcher(UnifiedFactoryAccess::unifiedFactory()->getServicesDispatcher()),
          options(std::move(bridgeOptions)),
          objects([this](const std::string& name) { return session.lookUpService(name); },
                  options.maxObjects, options.recentObjects),
          runner(session),
          codec(objects, options.revealSecrets),
          signals(std::make_shared<PropertySignals>(
              session, dispatcher, *this,
              [this](const BusType& type,
                     const std::function<std::shared_ptr<ReturnValue>()>& getter) {
                  return readChanged(type, getter);
              })),
          diagnostics({dispatcher, options.traceFile, options.stallMonitor}),
          stallSignal(std::make_shared<StallSignal>(*this)),
          router(objects, runner, codec, status(), &diagnostics) {
        objects.setHooks({[this](const BusTarget& target) { added(target); },
                          [this](const std::string& path, const std::string& interfaceName,
                                 PropertySubscriptions& subscriptions) {
                              removed(path, interfaceName, subscriptions);
                          }});
    }

    BridgeStatus status() {
        BridgeStatus status;
        status.busName = options.name;
        status.revealSecrets = options.revealSecrets;
        status.pendingCalls = [this]() { return connection ? connection->pendingCalls() : 0; };
        status.subscriptions = [this]() { return signals->count(); };
        return status;
    }

    void readManifests() {
        for (const std::string& name : session.listedServiceNames()) {
            if (name == "objects") {
                PLEXA_LOG_WARNING(logger(), kFile, "PlexaUnified::Bus::BusBridge::BusBridge",
                                  "service \"objects\" is not exported: the path element is the "
                                  "bridge's own");
                continue;
            }
            objects.addService(name);  // the manifest read first wins, as in the loader
        }
    }

    void post(Outgoing message) override {
        if (!stopped.load() && connection) {
            connection->post(std::move(message));
        }
    }

    void added(const BusTarget& target) {
        signals->subscribe(target);
        post(Outgoing::signal(BusPaths::kRoot, BusPaths::kObjectManagerInterface, "InterfacesAdded",
                              {BusValue::objectPath(target.path), router.interfacesOf(target)}));
    }

    void removed(const std::string& path, const std::string& interfaceName,
                 PropertySubscriptions& subscriptions) {
        signals->disconnect(subscriptions);
        post(Outgoing::signal(
            BusPaths::kRoot, BusPaths::kObjectManagerInterface, "InterfacesRemoved",
            {BusValue::objectPath(path), BusValue::array("s", {BusValue::string(interfaceName)})}));
    }

    std::optional<BusValue> readChanged(
        const BusType& type, const std::function<std::shared_ptr<ReturnValue>()>& getter) {
        std::optional<BusValue> value;
        try {
            BusFailure failure;
            value = codec.toBus(type, getter(), failure);
        } catch (...) {
            value.reset();  // plug-in code threw: the property is invalidated
        }
        objects.endAnswer();
        return value;
    }

    // Bus thread: hands the call to the dispatcher thread and returns.
    void receive(std::shared_ptr<IncomingCall> call) {
        queueServing(*dispatcher, weak_from_this(), std::move(call));
    }

    // Dispatcher thread: serves the call, then hands it back to the connection for reuse.
    void serveAndRecycle(std::shared_ptr<IncomingCall> call) {
        serve(*call);
        connection->recycle(std::move(call));
    }

    void serve(const IncomingCall& call) {
        if (stopped.load()) {
            return;  // the connection answers what is left
        }
        connection->setRunning(call.id);
        if (stopping.load()) {
            post(Outgoing::error(call.id, BusErrors::kStopping, "The bridge is stopping"));
        } else {
            post(router.route(call));
            objects.endAnswer();
            objects.sweep();
        }
        connection->setRunning(0);
    }

    void shutdown() {
        if (stopped.exchange(true)) {
            return;
        }
        stopping.store(true);
        monitor.reset();
        dispatcher->removeStallObserver(stallSignal);
        stallSignal->detach();
        if (!options.traceFile.empty() && !diagnostics.writeTraceFile()) {
            PLEXA_LOG_ERROR(logger(), kFile, "PlexaUnified::Bus::BusBridge::stop",
                            "cannot write the trace file " << options.traceFile);
        }
        signals->stop();
        if (connection) {
            connection->stop();
        }
        objects.forEachSubscriptions(
            [this](PropertySubscriptions& subscriptions) { signals->disconnect(subscriptions); });
        objects.clear();
    }

    std::shared_ptr<ServiceFactory> factory;
    std::shared_ptr<ServicesDispatcher> dispatcher;
    BusBridgeOptions options;
    std::unique_ptr<BusConnection> connection;
    std::atomic<bool> stopping{false};
    // Atomic because it is read outside the dispatcher thread too: a notifier callback checks it
    // on whichever thread the notifier fires.
    std::atomic<bool> stopped{false};

    // Dispatcher thread only.
    HostSession session;
    ObjectTable objects;
    SessionStepRunner runner;
    ValueCodec codec;
    std::shared_ptr<PropertySignals> signals;
    BusDiagnostics diagnostics;  // `record` and `writeTraceFile` from any thread
    std::shared_ptr<StallSignal> stallSignal;
    std::unique_ptr<StallMonitor> monitor;
    CallRouter router;
};

BusBridge::BusBridge(std::shared_ptr<ServiceFactory> factory, BusBridgeOptions options)
    : core_(std::make_shared<Core>(std::move(factory), std::move(options))) {
    if (!core_->options.traceFile.empty()) {
        if (!std::ofstream(core_->options.traceFile, std::ios::app)) {
            throw std::runtime_error("cannot write the trace file \"" + core_->options.traceFile +
                                     "\"");
        }
        plexa::TraceRecorder::start();
    }
    core_->readManifests();
    BusConnection::Options connectionOptions;
    connectionOptions.address = core_->options.bus;
    connectionOptions.name = core_->options.name;
    connectionOptions.allowedUids = core_->options.allowedUids;
    connectionOptions.allowedUids.insert(geteuid());
    connectionOptions.maxPendingCalls = core_->options.maxPendingCalls;
    connectionOptions.maxPendingBytes = core_->options.maxPendingBytes;
    std::weak_ptr<Core> weak = core_;
    core_->connection = std::make_unique<BusConnection>(
        connectionOptions,
        [weak](std::shared_ptr<IncomingCall> call) {
            if (auto core = weak.lock()) {
                core->receive(std::move(call));
            }
        },
        core_->options.onClosed);
    PLEXA_LOG_INFO(logger(), kFile, "PlexaUnified::Bus::BusBridge::BusBridge",
                   "serving " << core_->objects.serviceCount() << " services as "
                              << core_->options.name << " (" << core_->connection->uniqueName()
                              << ")");
}

BusBridge::~BusBridge() {
    stop();
}

void BusBridge::start() {
    core_->dispatcher->addStallObserver(core_->stallSignal);
    if (core_->options.stallMonitor) {
        core_->monitor = std::make_unique<StallMonitor>(core_->dispatcher);
    }
    core_->connection->start();
}

bool BusBridge::writeTrace() {
    return core_->diagnostics.writeTraceFile();
}

void BusBridge::requestStop() {
    core_->stopping.store(true);
    if (core_->connection) {
        core_->connection->requestStop();
    }
}

void BusBridge::stop() {
    core_->shutdown();
}

std::string BusBridge::uniqueName() const {
    return core_->connection->uniqueName();
}

std::size_t BusBridge::exportedObjects() const {
    return core_->objects.objectCount();
}

std::size_t BusBridge::subscriptions() const {
    return core_->signals->count();
}

}  // namespace PlexaUnified::Bus
