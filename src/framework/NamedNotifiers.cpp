// NamedNotifiers: property notifiers found by name.
#include "framework/NamedNotifiers.h"

#include "framework/PropertyNotifierImpl.h"

namespace PlexaUnified {

// Keeps one notifier per name in a map guarded by lock_. Lookups create a missing entry, while
// firing only takes an existing one out under the lock and runs it after the lock is released.
NamedNotifiers::NamedNotifiers() = default;
NamedNotifiers::~NamedNotifiers() = default;

std::shared_ptr<PropertyNotifier> NamedNotifiers::get(std::string_view name) {
    return getImpl(name);
}

std::shared_ptr<PropertyNotifierImpl> NamedNotifiers::getImpl(std::string_view name) {
    std::lock_guard<std::mutex> lock(lock_);
    auto it = notifiers_.find(name);
    if (it == notifiers_.end())
        it = notifiers_.emplace(std::string(name), std::make_shared<PropertyNotifierImpl>()).first;
    return it->second;
}

void NamedNotifiers::fire(std::string_view name) {
    std::shared_ptr<PropertyNotifierImpl> found;
    {
        std::lock_guard<std::mutex> lock(lock_);
        auto it = notifiers_.find(name);
        if (it == notifiers_.end())
            return;
        // This shared copy outlives the locked block, so a callback may call get() or fire() here
        // without deadlocking on the non-recursive mutex.
        found = it->second;
    }
    found->fire();
}

}  // namespace PlexaUnified
