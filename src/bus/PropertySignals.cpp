// PropertySignals: the subscriptions behind PropertiesChanged.
#include "bus/internal/PropertySignals.h"

#include "bus/internal/BusPaths.h"
#include "foundation/Logging.h"
#include "framework/PropertyNotifierConnection.h"
#include "framework/ServicesDispatcher.h"
#include "host/HostSession.h"
#include "interpreter/Subscription.h"

namespace PlexaUnified::Bus {

namespace {

PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("bus-bridge");
    return instance;
}

constexpr const char* kFile = "src/bus/PropertySignals";

}  // namespace

PropertySignals::PropertySignals(HostSession& session,
                                 std::shared_ptr<ServicesDispatcher> dispatcher, BusOutbox& outbox,
                                 ValueReader reader)
    : session_(session),
      dispatcher_(std::move(dispatcher)),
      outbox_(outbox),
      reader_(std::move(reader)) {}

void PropertySignals::subscribe(const BusTarget& target) {
    if (!target.interface || !target.subscriptions) {
        return;
    }
    for (const BusProperty& property : target.interface->properties()) {
        subscribeOne(target, property);
    }
}

void PropertySignals::subscribeOne(const BusTarget& target, const BusProperty& property) {
    std::weak_ptr<PropertySignals> weak = weak_from_this();
    const std::string path = target.path;
    const std::string interfaceName = target.interface->name();
    const std::string name = property.name;
    const BusType type = property.type;
    auto notify = [weak, path, interfaceName, name, type](Subscription::ValueGetter getter) {
        auto self = weak.lock();
        if (!self || self->stopped_.load()) {
            return;
        }
        if (self->dispatcher_->checkForUpdateAccess()) {
            self->changed(path, interfaceName, name, type, getter);
            return;
        }
        // A notifier fired off the dispatcher thread: the bridge's state lives there.
        self->dispatcher_->enqueue(
            [weak, path, interfaceName, name, type, getter]() {
                if (auto living = weak.lock()) {
                    living->changed(path, interfaceName, name, type, getter);
                }
            },
            "BusBridge::propertyChanged", false);
    };
    auto subscription = std::make_shared<Subscription>("get" + name, path);
    subscription->setNonListPropertyCallback(
        [notify](std::string, Subscription::ValueGetter getter) { notify(getter); });
    subscription->setBasicListPropertyCallback([notify](std::string,
                                                        Subscription::ValueGetter getter, bool, int,
                                                        int) { notify(getter); });
    subscription->setMutableObjectListPropertyCallback(
        [notify](std::string, Subscription::ValueGetter getter, bool, int, int, int) {
            notify(getter);
        });
    const HostSession::SubscriptionOutcome outcome =
        target.isObject() ? session_.subscribe(target.object, subscription)
                          : session_.subscribe(target.reflector, subscription);
    if (outcome.kind == HostOutcomeKind::PluginThrew) {
        PLEXA_LOG_WARNING(logger(), kFile, "PlexaUnified::Bus::PropertySignals::subscribeOne",
                          "subscribing to " << name << " of " << path
                                            << " threw an exception: " << outcome.message);
        return;
    }
    if (!outcome.ok() || outcome.value.expired()) {
        return;  // no notifier: the property's changes are not signalled
    }
    target.subscriptions->handles.push_back(outcome.value);
    target.subscriptions->emitting.insert(name);
    count_.fetch_add(1, std::memory_order_relaxed);
}

void PropertySignals::disconnect(PropertySubscriptions& subscriptions) {
    for (auto& handle : subscriptions.handles) {
        if (auto living = handle.lock()) {
            living->disconnect();
        }
    }
    count_.fetch_sub(subscriptions.handles.size(), std::memory_order_relaxed);
    subscriptions.handles.clear();
    subscriptions.emitting.clear();
}

void PropertySignals::changed(const std::string& path, const std::string& interfaceName,
                              const std::string& name, const BusType& type,
                              const std::function<std::shared_ptr<ReturnValue>()>& getter) {
    if (stopped_.load()) {
        return;
    }
    std::optional<BusValue> value = reader_(type, getter);
    std::vector<BusValue> changedValues;
    std::vector<BusValue> invalidated;
    if (value) {
        changedValues.push_back(
            BusValue::dictEntry(BusValue::string(name), BusValue::variant(std::move(*value))));
    } else {
        invalidated.push_back(BusValue::string(name));
    }
    outbox_.post(Outgoing::signal(
        path, BusPaths::kPropertiesInterface, "PropertiesChanged",
        {BusValue::string(interfaceName), BusValue::array("{sv}", std::move(changedValues)),
         BusValue::array("s", std::move(invalidated))}));
}

}  // namespace PlexaUnified::Bus
