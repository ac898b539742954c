/// @file
/// BusBridge: exports the reflected services and business objects on D-Bus.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "bus/BusBridgeOptions.h"
#include "foundation/Export.h"

namespace PlexaUnified {
class ServiceFactory;
}

namespace PlexaUnified::Bus {

/// Serves the services that the manifests list, and the business objects their results hand
/// out, on a bus under one well-known name (org.plexa.Unified by default):
///
/// ```
///  /org/plexa/Unified                   ObjectManager; interface org.plexa.Unified.Bridge
///  /org/plexa/Unified/<ServiceName>     one per service a manifest lists
///  /org/plexa/Unified/objects/<GUID>    one per business object handed out
/// ```
///
/// Each service or object path carries the interface org.plexa.Unified.\<reflected type name>
/// (BusInterface) with Introspectable and Properties. Service paths exist from the manifests on;
/// the first call, Introspect, Get, GetAll or GetManagedObjects that needs a service loads it.
/// Every service call and property access runs through the interpreter on the services
/// dispatcher thread; PropertiesChanged follows the reflected notifiers through the
/// interpreter's subscriptions, one per exported property.
///
/// ```
///  auto factory = PlexaUnified::ServiceFactory::getInstance();
///  factory->resetDispatcherThread();
///  BusBridge bridge(factory, options);   // connects, owns the name; throws on failure
///  bridge.start();
///  for (;;) { factory->waitForDispatcherTask(); factory->pumpAllDispatcherTasks(); }
/// ```
///
/// Threads: a bus thread of the bridge's own reads and writes the connection and never runs
/// plug-in code; the host's dispatcher thread, which must pump the services queue, runs every
/// call. A slow call holds up the calls behind it on the dispatcher thread only for as long as it
/// runs; the bus thread goes on reading, refusing and answering meanwhile.
///
/// Lifetime of exported objects: the bridge holds each object it exported weakly, plus the last
/// `recentObjects` strongly. A path is valid while its object lives; when the object is gone the
/// path goes away with InterfacesRemoved (checked after every call). At most `maxObjects` paths
/// exist; beyond that the oldest goes away the same way.
///
/// Diagnostics: the root also carries org.plexa.Unified.Diagnostics (BusDiagnostics): the
/// dispatcher, pool, library and per-member call figures as read-only properties, WriteTrace, and
/// the StallDetected broadcast, which holds only the stalled task's running time and the queue
/// length. Every call answered is counted per interface and member; with a trace file, each is
/// also a Call event named "Interface.member".
///
/// Thread-safety: construct, start, stop and destroy on the dispatcher thread; `requestStop`,
/// `writeTrace`, `uniqueName`, `exportedObjects` and `subscriptions` from any thread.
class PLEXA_EXPORT BusBridge {
public:
    /// Reads the service names from the manifests (loading nothing), connects and owns the
    /// name. Throws std::runtime_error whose message says what failed.
    BusBridge(std::shared_ptr<ServiceFactory> factory, BusBridgeOptions options);
    ~BusBridge();
    BusBridge(const BusBridge&) = delete;
    BusBridge& operator=(const BusBridge&) = delete;

    /// Starts serving.
    void start();
    /// Begins stopping; any thread (a signal handler thread, say). New calls are refused and the
    /// calls still queued on the dispatcher answer org.plexa.Unified.Error.Stopping without
    /// running; the call running now finishes and is answered. The host then leaves its pumping
    /// loop and calls `stop`.
    void requestStop();
    /// Stops serving: the bus thread ends, every call not answered yet gets the Stopping error,
    /// subscriptions are disconnected. Idempotent.
    void stop();
    /// Writes the trace to the options' trace file (a signal-handling thread may call it); false
    /// when tracing is off or the file cannot be written.
    bool writeTrace();

    /// The connection's unique name.
    std::string uniqueName() const;
    /// Object paths exported for business objects now.
    std::size_t exportedObjects() const;
    /// Property subscriptions connected now.
    std::size_t subscriptions() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace PlexaUnified::Bus
