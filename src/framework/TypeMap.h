/// @file
/// A registry of shared objects found by name key and by numeric id.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "foundation/Export.h"
#include "foundation/Logging.h"

namespace PlexaUnified {

class UnifiedService;
class FeatureSet;
class UnifiedFactory;

/// Holds objects of type T under two independent keys: a name key (for services and feature
/// sets "class " followed by the name a manifest lists) and an unsigned 32-bit id. The two maps
/// are filled and searched independently; an object registered under one key only is found
/// under that key only.
///
/// ```
///  auto services = factory->getServiceRegistry();
///  services->add("class ContactService", 12, contactService);
///  auto same = services->get(12u);
/// ```
///
/// A registration that replaces another object under its name or its id keeps the new one and
/// logs a warning (logger "unified-factory") naming the key and both ids, e.g.
/// ```
///  Registration of class ContactService with id 13 replaces the one of class ContactService
///  with id 12
/// ```
/// Registering the same object again under the same keys is no replacement.
///
/// Thread-safe: each map is guarded by its own mutex, and no operation holds both at once.
/// Nothing is called on a stored object and nothing is logged while a mutex is held.
template <typename T>
class PLEXA_EXPORT TypeMap {
public:
    TypeMap();
    ~TypeMap();
    TypeMap(const TypeMap&) = delete;
    TypeMap& operator=(const TypeMap&) = delete;

    /// The object stored under the name key, or an empty handle. Never inserts.
    std::shared_ptr<T> get(const std::string& name) const;
    /// The object stored under the id, or an empty handle. Never inserts.
    std::shared_ptr<T> get(unsigned int id) const;

    /// Stores the object under the name key (taken as given, so "class " + name for services
    /// and feature sets) and under the id, replacing what either key held (with a warning). The
    /// name map is updated under its mutex, then the id map under its own.
    void add(const std::string& name, unsigned int id, std::shared_ptr<T> object);
    /// Stores the object under one key only, replacing what that key held.
    ///@{
    void addByName(const std::string& name, std::shared_ptr<T> object);
    void addById(unsigned int id, std::shared_ptr<T> object);
    ///@}

    /// Empties the name map under its mutex, then the id map under its own.
    void clear();

    /// A copy of the name map taken under its mutex, in key order.
    std::map<std::string, std::shared_ptr<T>> snapshotByName() const;

private:
    /// Puts the object under the key and hands back what the key held.
    ///@{
    std::shared_ptr<T> replaceByName(const std::string& name, std::shared_ptr<T> object);
    std::shared_ptr<T> replaceById(unsigned int id, std::shared_ptr<T> object);
    ///@}
    /// A key under which `object` is stored, if any (each under its map's mutex).
    std::optional<unsigned int> idOf(const std::shared_ptr<T>& object) const;
    std::optional<std::string> nameOf(const std::shared_ptr<T>& object) const;
    /// Logs that the registration under `name` / `id` replaced the one under `oldName` / `oldId`.
    static void warnReplaced(const std::optional<std::string>& name,
                             const std::optional<unsigned int>& id,
                             const std::optional<std::string>& oldName,
                             const std::optional<unsigned int>& oldId);

    std::map<std::string, std::shared_ptr<T>> byName;
    std::map<unsigned int, std::shared_ptr<T>> byId;
    mutable std::mutex byNameLock;
    mutable std::mutex byIdLock;
};

/// Defined with bodies (not defaulted) so that the explicit instantiations export them.
template <typename T>
TypeMap<T>::TypeMap() {}

template <typename T>
TypeMap<T>::~TypeMap() {}

template <typename T>
std::shared_ptr<T> TypeMap<T>::get(const std::string& name) const {
    std::lock_guard<std::mutex> lock(byNameLock);
    auto it = byName.find(name);
    return it == byName.end() ? std::shared_ptr<T>() : it->second;
}

template <typename T>
std::shared_ptr<T> TypeMap<T>::get(unsigned int id) const {
    std::lock_guard<std::mutex> lock(byIdLock);
    auto it = byId.find(id);
    return it == byId.end() ? std::shared_ptr<T>() : it->second;
}

template <typename T>
void TypeMap<T>::add(const std::string& name, unsigned int id, std::shared_ptr<T> object) {
    std::shared_ptr<T> previousByName = replaceByName(name, object);
    std::shared_ptr<T> previousById = replaceById(id, object);
    if (previousByName && previousByName != object) {
        const std::optional<unsigned int> oldId =
            previousById == previousByName ? std::optional<unsigned int>(id) : idOf(previousByName);
        warnReplaced(name, id, name, oldId);
    } else if (previousById && previousById != object) {
        warnReplaced(name, id, nameOf(previousById), id);
    }
}

template <typename T>
void TypeMap<T>::addByName(const std::string& name, std::shared_ptr<T> object) {
    std::shared_ptr<T> previous = replaceByName(name, object);
    if (previous && previous != object)
        warnReplaced(name, idOf(object), name, idOf(previous));
}

template <typename T>
void TypeMap<T>::addById(unsigned int id, std::shared_ptr<T> object) {
    std::shared_ptr<T> previous = replaceById(id, object);
    if (previous && previous != object)
        warnReplaced(nameOf(object), id, nameOf(previous), id);
}

template <typename T>
std::shared_ptr<T> TypeMap<T>::replaceByName(const std::string& name, std::shared_ptr<T> object) {
    std::lock_guard<std::mutex> lock(byNameLock);
    auto& slot = byName[name];
    std::swap(slot, object);
    return object;  // released by the caller, after the mutex, in case its destructor calls back
}

template <typename T>
std::shared_ptr<T> TypeMap<T>::replaceById(unsigned int id, std::shared_ptr<T> object) {
    std::lock_guard<std::mutex> lock(byIdLock);
    auto& slot = byId[id];
    std::swap(slot, object);
    return object;
}

template <typename T>
std::optional<unsigned int> TypeMap<T>::idOf(const std::shared_ptr<T>& object) const {
    std::lock_guard<std::mutex> lock(byIdLock);
    for (const auto& [id, stored] : byId)
        if (stored == object)
            return id;
    return std::nullopt;
}

template <typename T>
std::optional<std::string> TypeMap<T>::nameOf(const std::shared_ptr<T>& object) const {
    std::lock_guard<std::mutex> lock(byNameLock);
    for (const auto& [name, stored] : byName)
        if (stored == object)
            return name;
    return std::nullopt;
}

template <typename T>
void TypeMap<T>::warnReplaced(const std::optional<std::string>& name,
                              const std::optional<unsigned int>& id,
                              const std::optional<std::string>& oldName,
                              const std::optional<unsigned int>& oldId) {
    auto describe = [](const std::optional<std::string>& n, const std::optional<unsigned int>& i) {
        return (n ? *n : std::string("(no name)")) +
               (i ? " with id " + std::to_string(*i) : std::string(" with no id"));
    };
    static PlexaLogger* const logger = PlexaLogger_getLogger("unified-factory");
    PLEXA_LOG_WARNING(logger, "src/framework/TypeMap", "PlexaUnified::TypeMap::add",
                      "Registration of " << describe(name, id) << " replaces the one of "
                                         << describe(oldName, oldId));
}

template <typename T>
void TypeMap<T>::clear() {
    // The objects are released after each mutex is left: a destructor may use the registry.
    std::map<std::string, std::shared_ptr<T>> names;
    {
        std::lock_guard<std::mutex> lock(byNameLock);
        names.swap(byName);
    }
    names.clear();
    std::map<unsigned int, std::shared_ptr<T>> ids;
    {
        std::lock_guard<std::mutex> lock(byIdLock);
        ids.swap(byId);
    }
}

template <typename T>
std::map<std::string, std::shared_ptr<T>> TypeMap<T>::snapshotByName() const {
    std::lock_guard<std::mutex> lock(byNameLock);
    return byName;
}

extern template class TypeMap<UnifiedService>;
extern template class TypeMap<FeatureSet>;

}  // namespace PlexaUnified
