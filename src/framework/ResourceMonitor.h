/// @file
/// ResourceMonitor: a shared ledger of the resources that services hold.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Mutex.h"
#include "foundation/ScopedLock.h"
#include "foundation/SteadyClock.h"

namespace PlexaUnified {

class UnifiedFactory;

/// A process-wide ledger in which services record the resources they hold (connections, open
/// files, cached items, bytes of buffers), each under a name of their choosing, so that the host
/// and other services can see what is in use. UnifiedFactory::Init creates one and
/// UnifiedFactory::getResourceMonitor hands it out; the framework records nothing itself.
///
/// For every resource name the ledger keeps the amount in use now, the highest amount in use so
/// far, the number of acquisitions and the steady-clock time of the last change; it also counts
/// every recorded change. Names that were never recorded read as 0.
///
/// The monitor keeps an owning handle of the factory that made it; UnifiedFactory::Reset drops
/// the monitor and so breaks the cycle.
///
/// The class is not exported from the framework library; all its operations are defined here,
/// so a plug-in that includes this header uses them directly. Thread-safe: every operation takes
/// the monitor's lock and calls nothing outside the monitor while holding it.
class ResourceMonitor {
public:
    /// A monitor of `factory`; owns a handle of it until the factory's Reset.
    explicit ResourceMonitor(std::shared_ptr<UnifiedFactory> factory)
        : factory_(std::move(factory)) {}

    ResourceMonitor(const ResourceMonitor&) = delete;
    ResourceMonitor& operator=(const ResourceMonitor&) = delete;

    /// Records that `amount` more units of `resource` are in use and returns the amount in use
    /// now. A non-positive amount records nothing and returns the current amount.
    std::int64_t acquire(const std::string& resource, std::int64_t amount = 1) {
        if (amount <= 0)
            return getInUse(resource);
        plexa::ScopedLock lock(mutex_);
        std::int64_t& current = inUse_[resource];
        current += amount;
        std::int64_t& highest = peak_[resource];
        if (current > highest)
            highest = current;
        ++acquisitions_[resource];
        touch(resource);
        return current;
    }

    /// Records that `amount` units of `resource` are no longer in use and returns the amount in
    /// use now. The amount never drops below 0: releasing more than is in use leaves 0. A
    /// non-positive amount records nothing.
    std::int64_t release(const std::string& resource, std::int64_t amount = 1) {
        if (amount <= 0)
            return getInUse(resource);
        plexa::ScopedLock lock(mutex_);
        std::int64_t& current = inUse_[resource];
        current = amount >= current ? 0 : current - amount;
        touch(resource);
        return current;
    }

    /// The amount of `resource` in use now.
    std::int64_t getInUse(const std::string& resource) const { return read(inUse_, resource); }

    /// The highest amount of `resource` that was in use at once.
    std::int64_t getPeak(const std::string& resource) const { return read(peak_, resource); }

    /// How many times `resource` was acquired (calls of acquire() with a positive amount).
    std::int64_t getAcquisitions(const std::string& resource) const {
        return read(acquisitions_, resource);
    }

    /// The steady-clock time (nanoseconds) of the last recorded change of `resource`; 0 if none.
    std::int64_t getLastChangeTime(const std::string& resource) const {
        return read(lastChange_, resource);
    }

    /// The number of changes recorded so far, over all resources; 0 at creation.
    std::int64_t getChangeCount() const {
        plexa::ScopedLock lock(mutex_);
        return changes_;
    }

    /// The names of every resource recorded so far, in ascending order.
    std::vector<std::string> getResourceNames() const {
        plexa::ScopedLock lock(mutex_);
        std::vector<std::string> names;
        names.reserve(lastChange_.size());
        for (const auto& entry : lastChange_)
            names.push_back(entry.first);
        return names;
    }

    /// The factory that created the monitor.
    std::shared_ptr<UnifiedFactory> getFactory() const { return factory_; }

private:
    using Ledger = std::map<std::string, std::int64_t>;

    /// Caller holds mutex_.
    void touch(const std::string& resource) {
        lastChange_[resource] = plexa::SteadyClock::now();
        ++changes_;
    }

    std::int64_t read(const Ledger& ledger, const std::string& resource) const {
        plexa::ScopedLock lock(mutex_);
        auto found = ledger.find(resource);
        return found == ledger.end() ? 0 : found->second;
    }

    Ledger inUse_;
    Ledger peak_;
    Ledger acquisitions_;
    Ledger lastChange_;
    std::int64_t changes_ = 0;
    mutable plexa::Mutex mutex_;
    std::shared_ptr<UnifiedFactory> factory_;
};

}  // namespace PlexaUnified
