// PropertySignals: the subscriptions behind PropertiesChanged.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bus/BusValue.h"
#include "bus/internal/BusOutbox.h"
#include "bus/internal/BusTarget.h"

namespace PlexaUnified {
class HostSession;
class ReturnValue;
class ServicesDispatcher;
}  // namespace PlexaUnified

namespace PlexaUnified::Bus {

// Subscribes once to every exported property of a path whose reflected property has a notifier,
// and emits PropertiesChanged when it fires: the new value, or the name in the invalidated list
// when the value cannot be read or sent. A notifier that fires off the dispatcher thread has its
// change handed to that thread first. After `stop` nothing more is emitted.
//
// Thread-safety: dispatcher thread only, except `count` (any thread); the notifiers' callbacks
// may come from any thread.
class PropertySignals : public std::enable_shared_from_this<PropertySignals> {
public:
    // Reads a property's new value as its bus value; nullopt when it cannot be sent.
    using ValueReader = std::function<std::optional<BusValue>(
        const BusType& type, const std::function<std::shared_ptr<ReturnValue>()>& getter)>;

    // Subscribes through `session`, from the target itself (the service's reflector or the
    // business object).
    PropertySignals(HostSession& session, std::shared_ptr<ServicesDispatcher> dispatcher,
                    BusOutbox& outbox, ValueReader reader);

    // Subscribes to the properties of `target` into its subscriptions.
    void subscribe(const BusTarget& target);
    // Disconnects `subscriptions`.
    void disconnect(PropertySubscriptions& subscriptions);
    // Emits nothing from now on.
    void stop() { stopped_.store(true); }

    // Subscriptions connected now.
    std::size_t count() const { return count_.load(std::memory_order_relaxed); }

private:
    void subscribeOne(const BusTarget& target, const BusProperty& property);
    void changed(const std::string& path, const std::string& interfaceName, const std::string& name,
                 const BusType& type, const std::function<std::shared_ptr<ReturnValue>()>& getter);

    HostSession& session_;
    std::shared_ptr<ServicesDispatcher> dispatcher_;
    BusOutbox& outbox_;
    ValueReader reader_;
    std::atomic<bool> stopped_{false};
    std::atomic<std::size_t> count_{0};
};

}  // namespace PlexaUnified::Bus
