/// @file
/// The business objects a host has handed out by GUID, with a bounded lifetime policy.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "host/HostOutcome.h"
#include "host/ObjectLifetimePolicy.h"

namespace PlexaUnified {

class UnifiedBusinessObject;

/// Remembers business objects under their GUIDs so that a host can name them in later calls
/// (a shell's "object" parameters, the bridge's object paths). An object keeps its GUID, and its
/// entry, for as long as it is remembered: entries go only when forgotten, when a WhileAlive
/// object is gone, or, under EvictOldest, to make room. Every entry that goes is reported once to
/// the observer set with onForgotten (the bridge removes the object's path there).
///
/// ```
///  RememberedObjects objects({.capacity = 4096});
///  auto guid = objects.remember(contact);            // kind Success, value the GUID
///  auto again = objects.find(guid.value);            // the same object
///  auto all = objects.rememberAll(contacts);         // all or none: CapacityExceeded
/// ```
///
/// Thread-safe: every operation takes the table's lock; the observer is called after the lock is
/// released, on the thread whose call removed the entries. Reading an object's GUID runs plug-in
/// code (getGuid) outside the lock.
class PLEXA_EXPORT RememberedObjects {
public:
    /// A remembered business object; empty where there is none.
    using Object = std::shared_ptr<UnifiedBusinessObject>;
    /// How an entry keeps its object (see ObjectLifetimePolicy).
    using Retention = ObjectLifetimePolicy::Retention;
    /// Told the GUIDs of the entries that went, once each, outside the table's lock.
    using ForgottenObserver = std::function<void(const std::vector<std::string>& guids)>;
    /// Live objects by GUID, as snapshot() gives them.
    using ObjectMap = std::map<std::string, Object>;

    /// An empty table under `policy` (a capacity of 0 counts as 1), with no observer.
    explicit RememberedObjects(ObjectLifetimePolicy policy = {});
    RememberedObjects(const RememberedObjects&) = delete;
    RememberedObjects& operator=(const RememberedObjects&) = delete;
    ~RememberedObjects();

    /// Sets the observer told of the GUIDs of entries that went (replaces an earlier one).
    void onForgotten(ForgottenObserver observer);

    /// Remembers `object` under its GUID with the policy's retention and gives the GUID. An object
    /// remembered already keeps its entry (Held wins over WhileAlive). An empty object fails with
    /// ObjectNotFound; a full table as the policy says (CapacityExceeded under Refuse).
    ///@{
    HostOutcome<std::string> remember(const Object& object);
    HostOutcome<std::string> remember(const Object& object, Retention retention);
    ///@}

    /// Remembers every object of `objects`, or none: when they do not all fit (after dropping
    /// entries whose objects are gone, and under EvictOldest after evicting what is not in the
    /// list) it fails with CapacityExceeded and changes nothing. Gives the GUIDs in list order.
    /// Empty handles in the list fail with ObjectNotFound.
    ///@{
    HostOutcome<std::vector<std::string>> rememberAll(const std::vector<Object>& objects,
                                                      Retention retention);
    HostOutcome<std::vector<std::string>> rememberAll(const std::vector<Object>& objects);
    ///@}

    /// The object remembered under `guid`, or empty when there is none or it is gone.
    [[nodiscard]] Object find(const std::string& guid);

    /// Whether `guid` is remembered and its object alive.
    [[nodiscard]] bool contains(const std::string& guid);

    /// Forgets `guid`; true when it was remembered. Reported to the observer.
    bool forget(const std::string& guid);

    /// Drops the entries whose objects are gone and reports them; gives how many went.
    std::size_t prune();

    /// The live objects by GUID, as a new map (for parameter parsing's "object" type).
    [[nodiscard]] std::shared_ptr<ObjectMap> snapshot();

    /// How many entries are remembered (entries of objects gone but not yet pruned included).
    [[nodiscard]] std::size_t size() const;

    /// The policy the table follows, its capacity at least 1. Constant; any thread.
    [[nodiscard]] const ObjectLifetimePolicy& policy() const noexcept { return policy_; }

private:
    struct Entry {
        std::weak_ptr<UnifiedBusinessObject> weak;
        Object held;  ///< empty for WhileAlive
        std::list<std::string>::iterator age;
    };

    /// Under the lock: drops dead entries into `gone`.
    void pruneLocked(std::vector<std::string>& gone);
    /// Under the lock: makes room for `needed` new entries not in `keep`; false when it cannot.
    bool makeRoomLocked(std::size_t needed, const std::vector<std::string>& keep,
                        std::vector<std::string>& gone, std::vector<Object>& released);
    void insertLocked(const std::string& guid, const Object& object, Retention retention);
    void report(const std::vector<std::string>& gone);

    const ObjectLifetimePolicy policy_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::list<std::string> ages_;  ///< oldest first
    ForgottenObserver observer_;
};

}  // namespace PlexaUnified
