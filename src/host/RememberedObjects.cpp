// The remembered objects table: GUIDs to objects under a bounded lifetime policy.
#include "host/RememberedObjects.h"

#include <algorithm>
#include <set>
#include <utility>

#include "framework/UnifiedBusinessObject.h"

namespace PlexaUnified {

namespace {

constexpr const char* kNoObject = "No object to remember.";
constexpr const char* kFull = "The table of remembered objects is full.";

ObjectLifetimePolicy bounded(ObjectLifetimePolicy policy) {
    policy.capacity = std::max<std::size_t>(policy.capacity, 1);
    return policy;
}

}  // namespace

RememberedObjects::RememberedObjects(ObjectLifetimePolicy policy) : policy_(bounded(policy)) {}

RememberedObjects::~RememberedObjects() = default;

void RememberedObjects::onForgotten(ForgottenObserver observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

HostOutcome<std::string> RememberedObjects::remember(const Object& object) {
    return remember(object, policy_.retention);
}

HostOutcome<std::string> RememberedObjects::remember(const Object& object, Retention retention) {
    auto all = rememberAll(std::vector<Object>{object}, retention);
    if (!all.ok())
        return HostOutcome<std::string>::failure(all.kind, std::move(all.message));
    return HostOutcome<std::string>::success(std::move(all.value.front()));
}

HostOutcome<std::vector<std::string>> RememberedObjects::rememberAll(
    const std::vector<Object>& objects) {
    return rememberAll(objects, policy_.retention);
}

HostOutcome<std::vector<std::string>> RememberedObjects::rememberAll(
    const std::vector<Object>& objects, Retention retention) {
    using Outcome = HostOutcome<std::vector<std::string>>;
    std::vector<std::string> guids;
    guids.reserve(objects.size());
    for (const Object& object : objects) {
        if (!object)
            return Outcome::failure(HostOutcomeKind::ObjectNotFound, kNoObject);
        guids.push_back(object->getGuid());  // plug-in code: outside the lock
    }

    std::vector<std::string> gone;
    std::vector<Object> released;  // evicted objects, let go after the lock
    bool refused = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::set<std::string> fresh;
        for (const std::string& guid : guids) {
            auto it = entries_.find(guid);
            if (it == entries_.end() || it->second.weak.expired())
                fresh.insert(guid);
        }
        refused = !makeRoomLocked(fresh.size(), guids, gone, released);
        if (!refused) {
            for (std::size_t i = 0; i < objects.size(); ++i)
                insertLocked(guids[i], objects[i], retention);
        }
    }
    // A refusal changes nothing but the dead entries dropped on the way, which are reported.
    report(gone);
    if (refused)
        return Outcome::failure(HostOutcomeKind::CapacityExceeded, kFull);
    return Outcome::success(std::move(guids));
}

RememberedObjects::Object RememberedObjects::find(const std::string& guid) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(guid);
    if (it == entries_.end())
        return nullptr;
    return it->second.held ? it->second.held : it->second.weak.lock();
}

bool RememberedObjects::contains(const std::string& guid) {
    return find(guid) != nullptr;
}

bool RememberedObjects::forget(const std::string& guid) {
    Object keepAliveUntilUnlocked;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(guid);
        if (it == entries_.end())
            return false;
        keepAliveUntilUnlocked = std::move(it->second.held);
        ages_.erase(it->second.age);
        entries_.erase(it);
    }
    report({guid});
    return true;
}

std::size_t RememberedObjects::prune() {
    std::vector<std::string> gone;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pruneLocked(gone);
    }
    report(gone);
    return gone.size();
}

std::shared_ptr<RememberedObjects::ObjectMap> RememberedObjects::snapshot() {
    auto map = std::make_shared<ObjectMap>();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [guid, entry] : entries_) {
        Object object = entry.held ? entry.held : entry.weak.lock();
        if (object)
            map->emplace(guid, std::move(object));
    }
    return map;
}

std::size_t RememberedObjects::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

void RememberedObjects::pruneLocked(std::vector<std::string>& gone) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.held && it->second.weak.expired()) {
            gone.push_back(it->first);
            ages_.erase(it->second.age);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

bool RememberedObjects::makeRoomLocked(std::size_t needed, const std::vector<std::string>& keep,
                                       std::vector<std::string>& gone,
                                       std::vector<Object>& released) {
    const std::set<std::string> kept(keep.begin(), keep.end());
    if (needed > policy_.capacity || kept.size() > policy_.capacity)
        return false;
    if (entries_.size() + needed <= policy_.capacity)
        return true;
    pruneLocked(gone);
    if (entries_.size() + needed <= policy_.capacity)
        return true;
    if (policy_.whenFull == ObjectLifetimePolicy::WhenFull::Refuse)
        return false;
    for (auto age = ages_.begin();
         age != ages_.end() && entries_.size() + needed > policy_.capacity;) {
        if (kept.count(*age) != 0) {
            ++age;
            continue;
        }
        gone.push_back(*age);
        auto entry = entries_.find(*age);
        released.push_back(std::move(entry->second.held));
        entries_.erase(entry);
        age = ages_.erase(age);
    }
    return entries_.size() + needed <= policy_.capacity;
}

void RememberedObjects::insertLocked(const std::string& guid, const Object& object,
                                     Retention retention) {
    auto it = entries_.find(guid);
    if (it != entries_.end()) {
        it->second.weak = object;
        if (retention == Retention::Held)
            it->second.held = object;
        return;
    }
    ages_.push_back(guid);
    Entry entry{object, retention == Retention::Held ? object : nullptr, std::prev(ages_.end())};
    entries_.emplace(guid, std::move(entry));
}

void RememberedObjects::report(const std::vector<std::string>& gone) {
    if (gone.empty())
        return;
    ForgottenObserver observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        observer = observer_;
    }
    if (observer)
        observer(gone);
}

}  // namespace PlexaUnified
