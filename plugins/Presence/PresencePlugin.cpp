// The Presence plug-in's injection entry: registers the presence service, the simulation feature
// set and the reflection of their types.
#include <memory>
#include <string>
#include <vector>

#include "PresenceService.h"
#include "PresenceSimulation.h"
#include "PresenceStatus.h"
#include "RemotePresenceEvent.h"
#include "framework/PluginEntry.h"
#include "framework/ServiceEvent.h"
#include "framework/ServiceEventNotifiers.h"
#include "reflection/EnumerationBuilder.h"
#include "reflection/Long.h"
#include "reflection/ReflectionBuilder.h"

// The text here equals the one reflectServiceEvent passes to reflect. Keep the two the same.
PLEXA_REFLECTED_NAME(PlexaUnified::ServiceEvent, "ServiceEvent");

namespace PlexaSamples::Presence {

namespace {

using PlexaUnified::Long;
using PlexaUnified::ServiceEvent;
using Notifiers = PlexaUnified::ServiceEventNotifiers;

// Joins the status names with ';' between them and none at the ends: three statuses give two
// separators, and an empty list gives an empty text.
std::string statusesText(const std::vector<PresenceStatus>& statuses) {
    std::string text;
    for (PresenceStatus status : statuses)
        text += (text.empty() ? "" : ";") + statusName(status);
    return text;
}

// The notifier an event's notifier set gives with `getter` (none without a set).
auto eventNotifier(std::shared_ptr<PlexaUnified::PropertyNotifier> (Notifiers::*getter)()) {
    // The getter is captured by value because the lambda outlives this function's parameter. The
    // event's notifier set is looked up on each call, not stored.
    return [getter](ServiceEvent& event) -> std::shared_ptr<PlexaUnified::PropertyNotifier> {
        auto set = std::dynamic_pointer_cast<Notifiers>(event.getUnifiedBusinessObjectNotifiers());
        // The set is dereferenced first because shared_ptr has no operator for calling through a
        // member pointer. Without a set of the expected type the result is null.
        return set ? ((*set).*getter)() : nullptr;
    };
}

// The change names given here ("status", "statusMessage", "simulation", "remoteChange") are the
// ones PresenceService passes to notify. A name changed on one side must be changed on the other,
// or the property loses its change signal.
void reflectPresenceService() {
    using S = PresenceService;
    // "online" is derived from the value, not stored: whatever is not Offline counts as online, so
    // a newly added status would be online without further work here.
    PlexaUnified::enumeration<PresenceStatus>(kStatusNames)
        .property("online",
                  [](PresenceStatus status) { return status != PresenceStatus::Offline; });
    // setStatus has two overloads: the property uses the one-argument form, the method the form
    // with a message. The range checks repeat the service's own limits, so a period of 0 is
    // refused while 0 steps is accepted. Four properties share "simulation" and three share
    // "remoteChange", so one such signal can concern any property of its group. lastRemoteEvent is
    // returned as its base type ServiceEvent, the type reflected below.
    PlexaUnified::reflect<S>(S::kServiceName)
        .serviceProperties()
        .property("status", &S::getStatus, PlexaUnified::overload<PresenceStatus>(&S::setStatus),
                  "status")
        .property("statusMessage", &S::getStatusMessage, &S::setStatusMessage, "statusMessage")
        .property(
            "simulationPeriod", [](S& s) { return s.getSimulationSettings().periodMs; },
            &S::setSimulationPeriod, "simulation", [](int ms) { return ms >= 1; })
        .property(
            "simulationSteps", [](S& s) { return Long(s.getSimulationSettings().steps); },
            [](S& s, Long steps) { s.setSimulationSteps(steps); }, "simulation",
            [](Long steps) { return steps >= 0; })
        .property(
            "simulatedStatuses",
            [](S& s) { return statusesText(s.getSimulationSettings().statuses); }, "simulation")
        .property("simulationRunning", &S::isSimulationRunning, "simulation")
        .property("lastRemoteChange", &S::getLastRemoteChange, "remoteChange")
        .property(
            "lastRemoteEvent",
            [](S& s) -> std::shared_ptr<ServiceEvent> { return s.getLastRemoteEvent(); },
            "remoteChange")
        .property("remoteChangeCount", &S::getRemoteChangeCount, "remoteChange")
        .method("setStatus",
                PlexaUnified::overload<PresenceStatus, const std::string&>(&S::setStatus),
                {"status", "message"})
        .method(
            "setSimulatedStatuses",
            [](S& s, const std::vector<PresenceStatus>& statuses) {
                // The bool result can be dropped: the service returns false just for an empty
                // list, and the check below already refuses that.
                s.setSimulatedStatuses(statuses);
                // The caller gets the number of statuses set, duplicates included, so a list of 4
                // entries returns 4.
                return static_cast<int>(statuses.size());
            },
            {"statuses"},
            [](const std::vector<PresenceStatus>& statuses) { return !statuses.empty(); })
        .method("contactStatus", &S::getContactStatus, {"email"});
}

// Each property is paired with the notifier getter for the same field, resolved per event by
// eventNotifier. handled, resultCode and resultText have no setter here; a host changes them
// through markHandled and clearHandled, which keeps the three in step.
void reflectServiceEvent() {
    using E = ServiceEvent;
    using N = Notifiers;
    PlexaUnified::reflect<E>("ServiceEvent")
        .property("eventType", &E::getEventType, eventNotifier(&N::getEventTypeNotifier))
        .property("featureSetId", &E::getFeatureSetId, &E::setFeatureSetId,
                  eventNotifier(&N::getFeatureSetIdNotifier))
        .property("sourceServiceId", &E::getSourceServiceId,
                  eventNotifier(&N::getSourceServiceIdNotifier))
        .property("sourceServiceName", &E::getSourceServiceName,
                  eventNotifier(&N::getSourceServiceNameNotifier))
        .property("eventTime", &E::getEventTime, &E::setEventTime,
                  eventNotifier(&N::getEventTimeNotifier))
        .property("priority", &E::getPriority, &E::setPriority,
                  eventNotifier(&N::getPriorityNotifier))
        .property("payload", &E::getPayload, &E::setPayload, eventNotifier(&N::getPayloadNotifier))
        .property("handled", &E::isHandled, eventNotifier(&N::getHandledNotifier))
        .property("resultCode", &E::getResultCode, eventNotifier(&N::getResultCodeNotifier))
        .property("resultText", &E::getResultText, eventNotifier(&N::getResultTextNotifier))
        .method("markHandled", &E::markHandled, {"resultCode", "resultText"})
        .method("clearHandled", &E::clearHandled);
}

}  // namespace

}  // namespace PlexaSamples::Presence

// Registers the PresenceService (name "PresenceService", id 14), the PresenceSimulation feature
// set (id 41) and the reflection of their types.
PLEXA_PLUGIN_ENTRY(Presence, factory) {
    using namespace PlexaSamples::Presence;
    // Reflection comes first, so that the types are described before the service and the feature
    // set become reachable through the factory.
    reflectPresenceService();
    reflectServiceEvent();
    // Kept in a local because the same instance is needed twice: it is registered as the service
    // and handed to the simulation, which must act on the very object that hosts see.
    auto service = std::make_shared<PresenceService>(factory);
    PlexaUnified::registerService(factory, service);
    PlexaUnified::registerFeatureSet(factory, PresenceSimulation::kFeatureSetName,
                                     PresenceSimulation::kFeatureSetId,
                                     std::make_shared<PresenceSimulation>(factory, service));
}
