// A registry of shared objects found by name key and by numeric id.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

class UnifiedService;
class FeatureSet;
class UnifiedFactory;

// Holds objects of type T under two independent keys: a name key (for services and feature
// sets "class " followed by the name a manifest lists) and an unsigned 32-bit id. The two maps
// are filled and searched independently; an object registered under one key only is found
// under that key only.
//
//   auto services = factory->getServiceRegistry();
//   services->add("class ContactService", 12, contactService);
//   auto same = services->get(12u);
//
// Thread-safe: each map is guarded by its own mutex, and no operation holds both at once.
// Nothing is called on a stored object while a mutex is held.
template <typename T>
class PLEXA_EXPORT TypeMap {
public:
    TypeMap();
    ~TypeMap();
    TypeMap(const TypeMap&) = delete;
    TypeMap& operator=(const TypeMap&) = delete;

    // The object stored under the name key, or an empty handle. Never inserts.
    std::shared_ptr<T> get(const std::string& name) const;
    // The object stored under the id, or an empty handle. Never inserts.
    std::shared_ptr<T> get(unsigned int id) const;

    // Stores the object under the name key (taken as given, so "class " + name for services
    // and feature sets) and under the id, replacing what either key held. The name map is
    // updated under its mutex, then the id map under its own.
    void add(const std::string& name, unsigned int id, std::shared_ptr<T> object);
    // Stores the object under one key only, replacing what that key held.
    void addByName(const std::string& name, std::shared_ptr<T> object);
    void addById(unsigned int id, std::shared_ptr<T> object);

    // Empties the name map under its mutex, then the id map under its own.
    void clear();

    // A copy of the name map taken under its mutex, in key order.
    std::map<std::string, std::shared_ptr<T>> snapshotByName() const;

private:
    std::map<std::string, std::shared_ptr<T>> byName;
    std::map<unsigned int, std::shared_ptr<T>> byId;
    mutable std::mutex byNameLock;
    mutable std::mutex byIdLock;
};

// Defined with bodies (not defaulted) so that the explicit instantiations export them.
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
    addByName(name, object);
    addById(id, std::move(object));
}

template <typename T>
void TypeMap<T>::addByName(const std::string& name, std::shared_ptr<T> object) {
    std::shared_ptr<T> previous;  // released after the mutex, in case its destructor calls back
    std::lock_guard<std::mutex> lock(byNameLock);
    auto& slot = byName[name];
    previous = std::move(slot);
    slot = std::move(object);
}

template <typename T>
void TypeMap<T>::addById(unsigned int id, std::shared_ptr<T> object) {
    std::shared_ptr<T> previous;
    std::lock_guard<std::mutex> lock(byIdLock);
    auto& slot = byId[id];
    previous = std::move(slot);
    slot = std::move(object);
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
