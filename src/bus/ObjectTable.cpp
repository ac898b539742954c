// ObjectTable: the services and business objects the bridge exports, by path.
#include "bus/internal/ObjectTable.h"

#include "bus/BusErrors.h"
#include "bus/internal/BusPaths.h"
#include "foundation/Logging.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedService.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"

namespace PlexaUnified::Bus {

namespace {

PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("bus-bridge");
    return instance;
}

constexpr const char* kFile = "src/bus/ObjectTable";

}  // namespace

ObjectTable::ObjectTable(Lookup lookup, std::size_t maxObjects, std::size_t recentObjects)
    : lookup_(std::move(lookup)), maxObjects_(maxObjects), recent_(recentObjects) {}

// Only registers the name; the service is looked up when its path is first resolved. Returns false
// for "objects", the name resolve() gives to the branch of business objects, and for a name whose
// encoded path is already taken.
bool ObjectTable::addService(const std::string& name) {
    if (name == "objects") {
        return false;
    }
    const std::string path = BusPaths::kRoot + "/" + BusPaths::encodeElement(name);
    // The size before the push is the index the new entry will get, so the insertion must come
    // before push_back.
    if (!servicesByPath_.emplace(path, services_.size()).second) {
        return false;
    }
    ServiceEntry entry;
    entry.name = name;
    entry.path = path;
    services_.push_back(std::move(entry));
    return true;
}

// Lists loaded and unloaded services alike and loads none.
std::vector<std::string> ObjectTable::servicePaths() const {
    std::vector<std::string> paths;
    paths.reserve(services_.size());
    for (const ServiceEntry& entry : services_) {
        paths.push_back(entry.path);
    }
    return paths;
}

// Includes entries whose object has already gone, as only remove() and clear() take them out;
// resolve() then fails for such a path. The order is that of the hash map.
std::vector<std::string> ObjectTable::objectPaths() const {
    std::vector<std::string> paths;
    paths.reserve(objects_.size());
    for (const auto& [path, entry] : objects_) {
        paths.push_back(path);
    }
    return paths;
}

// Objects of one type share a single description, made from the reflector of the first one seen.
// For later objects of that type the reflector is not consulted.
std::shared_ptr<const BusInterface> ObjectTable::interfaceFor(const std::string& typeName,
                                                              Reflector& reflector) {
    auto& cached = interfaces_[typeName];
    if (!cached) {
        cached = std::make_shared<const BusInterface>(BusInterface::describe(typeName, reflector));
    }
    return cached;
}

// Does its work once per service. A failed lookup leaves loaded false, so the next call to the
// path tries again.
std::optional<BusFailure> ObjectTable::load(ServiceEntry& entry) {
    if (entry.loaded) {
        return std::nullopt;
    }
    ServiceLookup found = lookup_(entry.name);
    if (!found.ok()) {
        // The interpreter's words for a service it cannot reach.
        return BusFailure{BusErrors::kServiceUnavailable,
                          "No Service called \"" + entry.name + "\" was found."};
    }
    std::shared_ptr<UnifiedService> service = found.service;
    std::shared_ptr<Reflector> reflector = found.reflector;
    entry.service = service;
    entry.reflector = reflector;
    entry.interface = std::make_shared<const BusInterface>(
        BusInterface::describe(service->getInterfaceName(), *reflector));
    // Must be set before the hook's resolve() below: that call comes back into load() for the same
    // entry and has to return at once instead of loading again.
    entry.loaded = true;
    servicesByObject_[service.get()] = servicesByPath_.at(entry.path);
    PLEXA_LOG_INFO(logger(), kFile, "PlexaUnified::Bus::ObjectTable::load",
                   "exported service " << entry.name << " at " << entry.path << " as "
                                       << entry.interface->name());
    if (hooks_.added) {
        BusTarget target;
        resolve(entry.path, target);
        hooks_.added(target);
    }
    return std::nullopt;
}

// Pass a fresh target, because children are appended for the root and for the objects node.
// Returns nothing on success and the failure otherwise. For a service or object,
// target.subscriptions points into the table's own entry, so it must not be used after that entry
// is removed.
std::optional<BusFailure> ObjectTable::resolve(const std::string& path, BusTarget& target) {
    target.path = path;
    if (path == "/" || path == "/org" || path == "/org/plexa") {
        target.kind = BusTarget::Kind::Node;
        target.children = {path == "/" ? "org" : path == "/org" ? "plexa" : "Unified"};
        return std::nullopt;
    }
    if (path == BusPaths::kRoot) {
        target.kind = BusTarget::Kind::Root;
        // Children are single path elements, so the root and the slash after it are cut off.
        // Services are listed without being loaded.
        for (const ServiceEntry& entry : services_) {
            target.children.push_back(entry.path.substr(BusPaths::kRoot.size() + 1));
        }
        if (!objects_.empty()) {
            target.children.push_back("objects");
        }
        return std::nullopt;
    }
    // The prefix alone is not enough: the path must end there or go on with a slash. Otherwise
    // kObjects followed by "2" would be taken for part of the objects branch.
    if (path.compare(0, BusPaths::kObjects.size(), BusPaths::kObjects) == 0 &&
        (path.size() == BusPaths::kObjects.size() || path[BusPaths::kObjects.size()] == '/')) {
        return resolveObject(path, target);
    }
    auto found = servicesByPath_.find(path);
    if (found == servicesByPath_.end()) {
        return BusFailure{BusErrors::kUnknownObject, "No object at path \"" + path + "\""};
    }
    ServiceEntry& entry = services_[found->second];
    if (auto failure = load(entry)) {
        return failure;
    }
    target.kind = BusTarget::Kind::Service;
    target.start = entry.name;
    target.object = entry.service;
    target.reflector = entry.reflector;
    target.interface = entry.interface;
    target.subscriptions = &entry.subscriptions;
    return std::nullopt;
}

std::optional<BusFailure> ObjectTable::resolveObject(const std::string& path, BusTarget& target) {
    const auto unknown = [&path]() {
        return BusFailure{BusErrors::kUnknownObject, "No object at path \"" + path + "\""};
    };
    if (path == BusPaths::kObjects) {
        // Agrees with the root, which lists "objects" only when there are entries.
        if (objects_.empty()) {
            return unknown();
        }
        target.kind = BusTarget::Kind::Node;
        for (const auto& [each, entry] : objects_) {
            target.children.push_back(each.substr(BusPaths::kObjects.size() + 1));
        }
        return std::nullopt;
    }
    auto found = objects_.find(path);
    if (found == objects_.end()) {
        return unknown();
    }
    // The entry holds the object weakly. This strong pointer is moved into the target, so the
    // object lives at least as long as the target that uses it.
    auto object = found->second.object.lock();
    if (!object) {
        return BusFailure{BusErrors::kUnknownObject,
                          "The object at \"" + path + "\" no longer exists"};
    }
    // Fetched on each resolve and not stored in the entry, unlike the interface.
    target.reflector = ReflectorFactory::GetReflector(object);
    if (!target.reflector) {
        return BusFailure{BusErrors::kFailed,
                          "No Reflector for given UnifiedBusinessObject was found."};
    }
    target.kind = BusTarget::Kind::Object;
    target.start = found->second.guid;
    target.object = std::move(object);
    target.interface = found->second.interface;
    target.subscriptions = &found->second.subscriptions;
    return std::nullopt;
}

// object must not be null. Gives back the path of an object, exporting it first if needed, or
// nothing when the table is full even after a sweep. The same object keeps its path as long as its
// entry stays.
std::optional<std::string> ObjectTable::pathFor(
    const std::shared_ptr<UnifiedBusinessObject>& object) {
    auto service = servicesByObject_.find(object.get());
    if (service != servicesByObject_.end() && services_[service->second].service == object) {
        return services_[service->second].path;  // a service handed out as a value
    }
    const std::string guid = object->getGuid();
    std::string path = BusPaths::objectPath(guid);
    auto found = objects_.find(path);
    if (found != objects_.end()) {
        if (found->second.object.lock() == object) {
            recent_.hold(object);
            return path;
        }
        // Has to come before room(), so that the freed place counts, and before emplace(), which
        // would leave the old entry under this path untouched.
        remove(found);  // gone, and its GUID handed to another object
    }
    if (room() == 0) {
        return std::nullopt;
    }
    auto reflector = ReflectorFactory::GetReflector(object);
    ObjectEntry entry;
    entry.object = object;
    entry.guid = guid;
    entry.interfaceName = BusInterface::interfaceNameOf(object->getInterfaceName());
    if (reflector) {
        entry.interface = interfaceFor(object->getInterfaceName(), *reflector);
    } else {
        // An empty description keeps entry.interface from being null. Such an object gets a path
        // but is not announced through the hook, since resolve() fails without a reflector.
        entry.interface = std::make_shared<const BusInterface>();
    }
    objects_.emplace(path, std::move(entry));
    objectCount_.store(objects_.size(), std::memory_order_relaxed);
    recent_.hold(object);
    if (reflector && hooks_.added) {
        BusTarget target;
        if (!resolve(path, target)) {
            hooks_.added(target);
        }
    }
    return path;
}

// Sweeps only at the limit, so the usual call costs nothing. With a limit of 100, 100 entries and
// 3 of them expired, the sweep leaves 97 and the answer is 3. The comparison comes before the
// subtraction so that the unsigned result cannot wrap.
std::size_t ObjectTable::room() {
    if (objects_.size() >= maxObjects_) {
        sweep();
    }
    return objects_.size() >= maxObjects_ ? 0 : maxObjects_ - objects_.size();
}

// Counts the places pathFor() would need for these objects without adding them. Null pointers and
// services need none. An entry whose GUID now belongs to another object counts as missing.
std::size_t ObjectTable::missing(
    const std::vector<std::shared_ptr<UnifiedBusinessObject>>& objects) const {
    std::size_t count = 0;
    for (const auto& object : objects) {
        if (!object || servicesByObject_.count(object.get()) != 0) {
            continue;
        }
        auto found = objects_.find(BusPaths::objectPath(object->getGuid()));
        if (found == objects_.end() || found->second.object.lock() != object) {
            ++count;
        }
    }
    return count;
}

// Never loads a service: one not loaded yet gives null, as does an unknown path or an object that
// has gone.
std::shared_ptr<UnifiedBusinessObject> ObjectTable::objectAt(const std::string& path) const {
    auto object = objects_.find(path);
    if (object != objects_.end()) {
        return object->second.object.lock();
    }
    auto service = servicesByPath_.find(path);
    if (service != servicesByPath_.end() && services_[service->second].loaded) {
        return services_[service->second].service;
    }
    return nullptr;
}

void ObjectTable::endAnswer() {
    recent_.endAnswer();
}

// The hook runs before the erase because it is handed references into the entry. The iterator is
// invalid afterwards.
void ObjectTable::remove(std::unordered_map<std::string, ObjectEntry>::iterator it) {
    if (hooks_.removed) {
        hooks_.removed(it->first, it->second.interfaceName, it->second.subscriptions);
    }
    objects_.erase(it);
    objectCount_.store(objects_.size(), std::memory_order_relaxed);
}

void ObjectTable::sweep() {
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (it->second.object.expired()) {
            // The next position is taken first, as remove() invalidates only the iterator it
            // erases.
            auto next = std::next(it);
            remove(it);
            it = next;
        } else {
            ++it;
        }
    }
}

void ObjectTable::clear() {
    objects_.clear();
    objectCount_.store(0, std::memory_order_relaxed);
    recent_.clear();
    for (ServiceEntry& entry : services_) {
        entry.service.reset();
        entry.reflector.reset();
    }
    servicesByObject_.clear();
}

// Visits unloaded services and expired objects too. The callback must not add or remove objects,
// since the map is being iterated.
void ObjectTable::forEachSubscriptions(const std::function<void(PropertySubscriptions&)>& each) {
    for (ServiceEntry& entry : services_) {
        each(entry.subscriptions);
    }
    for (auto& [path, entry] : objects_) {
        each(entry.subscriptions);
    }
}

}  // namespace PlexaUnified::Bus
