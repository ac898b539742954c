// ObjectTable: the services and business objects the bridge exports, by path.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bus/internal/BusTarget.h"
#include "bus/internal/RecentObjects.h"
#include "host/ServiceLookup.h"

namespace PlexaUnified {
class UnifiedService;
}

namespace PlexaUnified::Bus {

// Every path the bridge serves: the services the manifests list (their plug-ins loaded on first
// use) and the business objects results and properties hand out. Each lookup is one hash-table
// step, never a scan of the table.
//
// Lifetime: an object is exported once, by GUID, and keeps its path while it lives; the table
// holds it weakly, and the objects handed out last strongly (RecentObjects with capacity
// `recentObjects`). `sweep` removes the paths whose objects are gone.
// At most `maxObjects` object paths exist: an answer that would need more is refused as a whole
// (`room`), never answered with paths that are already gone.
//
// The hooks are told of each path exported (after the entry exists) and removed (before it
// goes); the bridge subscribes, unsubscribes and announces there.
//
// Thread-safety: dispatcher thread only, except `objectCount`, which any thread may read.
class ObjectTable {
public:
    // Finds a service and its reflector, loading its plug-in (HostSession::lookUpService).
    using Lookup = std::function<ServiceLookup(const std::string& name)>;
    struct Hooks {
        std::function<void(const BusTarget& target)> added;
        std::function<void(const std::string& path, const std::string& interfaceName,
                           PropertySubscriptions& subscriptions)>
            removed;
    };

    ObjectTable(Lookup lookup, std::size_t maxObjects, std::size_t recentObjects);
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Adds the service `name` at /org/plexa/Unified/<element>, loading nothing; false when its
    // path is the bridge's own ("objects") or already taken (the first one wins).
    bool addService(const std::string& name);
    std::size_t serviceCount() const { return services_.size(); }
    // The services' paths in the order added.
    std::vector<std::string> servicePaths() const;
    // The exported objects' paths (in no particular order).
    std::vector<std::string> objectPaths() const;

    // What `path` names; loads a service on first use. A failure says what to answer.
    std::optional<BusFailure> resolve(const std::string& path, BusTarget& target);

    // The path of `object` (a loaded service's own path for a service), exporting it when new;
    // nullopt when the table is full.
    std::optional<std::string> pathFor(const std::shared_ptr<UnifiedBusinessObject>& object);
    // How many new object paths can be made now (after sweeping), and how many of `objects`
    // need one.
    std::size_t room();
    std::size_t missing(const std::vector<std::shared_ptr<UnifiedBusinessObject>>& objects) const;
    // The living object or loaded service at `path`; null when none.
    std::shared_ptr<UnifiedBusinessObject> objectAt(const std::string& path) const;

    // Ends an answer: see RecentObjects.
    void endAnswer();
    // Removes the paths whose objects are gone.
    void sweep();
    // Removes every object path and releases every service (the bridge stops).
    void clear();
    // Calls `each` with the subscriptions of every path.
    void forEachSubscriptions(const std::function<void(PropertySubscriptions&)>& each);

    std::size_t objectCount() const { return objectCount_.load(std::memory_order_relaxed); }

private:
    struct ServiceEntry {
        std::string name;
        std::string path;
        bool loaded = false;
        std::shared_ptr<UnifiedService> service;
        std::shared_ptr<Reflector> reflector;
        std::shared_ptr<const BusInterface> interface;
        PropertySubscriptions subscriptions;
    };
    struct ObjectEntry {
        std::weak_ptr<UnifiedBusinessObject> object;
        std::string guid;
        std::string interfaceName;  // the D-Bus name, kept for InterfacesRemoved
        std::shared_ptr<const BusInterface> interface;
        PropertySubscriptions subscriptions;
    };

    std::optional<BusFailure> load(ServiceEntry& entry);
    std::optional<BusFailure> resolveObject(const std::string& path, BusTarget& target);
    std::shared_ptr<const BusInterface> interfaceFor(const std::string& typeName,
                                                     Reflector& reflector);
    void remove(std::unordered_map<std::string, ObjectEntry>::iterator it);

    Lookup lookup_;
    std::size_t maxObjects_;
    Hooks hooks_;
    std::vector<ServiceEntry> services_;
    std::unordered_map<std::string, std::size_t> servicesByPath_;
    std::unordered_map<const UnifiedBusinessObject*, std::size_t> servicesByObject_;
    std::unordered_map<std::string, ObjectEntry> objects_;  // by path
    std::unordered_map<std::string, std::shared_ptr<const BusInterface>> interfaces_;
    RecentObjects recent_;
    std::atomic<std::size_t> objectCount_{0};
};

}  // namespace PlexaUnified::Bus
