// The reflectors of the Presence plug-in.
#include "PresenceReflectors.h"

#include <utility>
#include <vector>

#include "../common/DescribedReturnValue.h"
#include "../common/FunctionMethod.h"
#include "../common/ObjectProperties.h"
#include "../common/ObjectReturnValue.h"
#include "../common/Parameters.h"
#include "../common/ReturnValues.h"
#include "../common/ServiceProperties.h"
#include "PresenceService.h"
#include "PresenceServiceNotifiers.h"
#include "PresenceStatus.h"
#include "RemotePresenceEvent.h"
#include "framework/ServiceEvent.h"
#include "framework/ServiceEventNotifiers.h"
#include "reflection/ActualParameter.h"
#include "reflection/Long.h"
#include "reflection/Methods.h"
#include "reflection/Properties.h"
#include "reflection/ReflectorFactory.h"

namespace PlexaSamples::Presence {

namespace {

using PlexaUnified::Long;
using PlexaUnified::ReturnValue;
using PlexaUnified::ServiceEvent;
using Params = std::shared_ptr<PlexaUnified::ParametersCollection>;
using StatusList = std::shared_ptr<std::vector<RequestedStatus>>;

// Packs a status as its type name, its text and a reflector fetched for that text. The reflector
// is looked up by name, the same key from which a PresenceStatusReflector is built, so a reader
// can go on from the value to its own properties.
std::shared_ptr<ReturnValue> statusValue(PresenceStatus status) {
    std::string name = statusName(status);
    return std::make_shared<DescribedReturnValue>(
        "PresenceStatus", name,
        PlexaUnified::ReflectorFactory::GetReflectorForEnum("PresenceStatus", name));
}

// A RequestedStatus carries a status only if its text could be parsed. This check is what allows
// the setters below to dereference the optional without testing it again.
bool isValidStatus(const RequestedStatus& requested) {
    return requested.status.has_value();
}

// Accepts a list as a whole or not at all: with three entries of which one names no status, the
// list is refused and nothing is set. Null and empty lists are refused too, the latter in line
// with PresenceService::setSimulatedStatuses.
bool isValidStatusList(const StatusList& list) {
    if (!list || list->empty())
        return false;
    for (const auto& requested : *list)
        if (!requested.status)
            return false;
    // From here on each entry is known to hold a status, which the invoking lambda of
    // setSimulatedStatuses depends on.
    return true;
}

// The separator is put before each name except the first, so one status gives just its name and an
// empty list gives an empty text.
std::string statusesText(const std::vector<PresenceStatus>& statuses) {
    std::string text;
    for (PresenceStatus status : statuses)
        text += (text.empty() ? "" : ";") + statusName(status);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

PresenceServiceReflector::PresenceServiceReflector(std::shared_ptr<PresenceService> service)
    : service_(std::move(service)) {
    // Taken from service_, since the constructor parameter was moved from and is now empty. The
    // methods capture this strong pointer, so a method that is still held keeps the service alive.
    auto self = service_;
    // The properties get a weak pointer instead, so holding a property does not by itself prolong
    // the life of the service.
    std::weak_ptr<PresenceService> weak = service_;
    // The service is dereferenced here without a test, so the reflector must be built with a
    // non-null one.
    auto notifiers = service_->getPresenceServiceNotifiers();
    auto properties = Properties();
    auto methods = Methods();
    using S = PresenceService;

    // The setter lambda dereferences the optional status and is correct only together with
    // isValidStatus, passed as the last argument. Do not drop one without the other.
    properties->addProperty(settableProperty<RequestedStatus, S>(
        "PresenceStatus", "status", notifiers->getStatusNotifier(), weak,
        [](S& s) { return statusValue(s.getStatus()); },
        [](S& s, const RequestedStatus& v) { s.setStatus(*v.status); }, isValidStatus));
    properties->addProperty(settableProperty<std::string, S>(
        "string", "statusMessage", notifiers->getStatusMessageNotifier(), weak,
        [](S& s) { return typedValue<std::string>("string", s.getStatusMessage()); },
        [](S& s, const std::string& v) { s.setStatusMessage(v); }));
    // The check repeats the lower limit that setSimulationPeriod enforces: 1 is the smallest
    // period accepted, 0 is refused.
    properties->addProperty(settableProperty<int, S>(
        "int", "simulationPeriod", notifiers->getSimulationNotifier(), weak,
        [](S& s) { return typedValue<int>("int", s.getSimulationSettings().periodMs); },
        [](S& s, const int& v) { s.setSimulationPeriod(v); }, [](const int& v) { return v >= 1; }));
    // Unlike the period, 0 is a valid number of steps; negative values are refused, as in the
    // service. The value is wrapped as Long so that it matches the declared type "long".
    properties->addProperty(settableProperty<Long, S>(
        "long", "simulationSteps", notifiers->getSimulationNotifier(), weak,
        [](S& s) { return typedValue<Long>("long", Long(s.getSimulationSettings().steps)); },
        [](S& s, const Long& v) { s.setSimulationSteps(v); },
        [](const Long& v) { return v >= 0; }));
    // Read-only as text. To change the list a caller uses the method setSimulatedStatuses, which
    // takes typed statuses instead of a joined string.
    properties->addProperty(readOnlyProperty<S>(
        "string", "simulatedStatuses", true, notifiers->getSimulationNotifier(), weak, [](S& s) {
            return typedValue<std::string>("string",
                                           statusesText(s.getSimulationSettings().statuses));
        }));
    // Uses the same notifier as the period, the steps and the statuses, so a signal from it does
    // not say which of the four changed; a listener has to read the values.
    properties->addProperty(readOnlyProperty<S>(
        "bool", "simulationRunning", true, notifiers->getSimulationNotifier(), weak,
        [](S& s) { return typedValue<bool>("bool", s.isSimulationRunning()); }));
    properties->addProperty(readOnlyProperty<S>(
        "string", "lastRemoteChange", true, notifiers->getRemoteChangeNotifier(), weak,
        [](S& s) { return typedValue<std::string>("string", s.getLastRemoteChange()); }));
    properties->addProperty(readOnlyProperty<S>(
        "ServiceEvent", "lastRemoteEvent", false, notifiers->getRemoteChangeNotifier(), weak,
        [](S& s) -> std::shared_ptr<ReturnValue> {
            // The event pointer is passed on as it is, without a null test. It is the same object
            // the service holds, not a copy, so its handled state can be read from here.
            return std::make_shared<ObjectReturnValue>("ServiceEvent", s.getLastRemoteEvent());
        }));
    properties->addProperty(readOnlyProperty<S>(
        "int", "remoteChangeCount", true, notifiers->getRemoteChangeNotifier(), weak,
        [](S& s) { return typedValue<int>("int", s.getRemoteChangeCount()); }));
    // Adds the properties that are not specific to presence, such as `available`, which has a
    // notifier of its own.
    addServiceProperties(*properties, notifiers->getAvailableNotifier(), weak);

    // Methods come as a pair of lambdas: the first decides whether the parameters fit, the second
    // does the work and assumes that the first said yes.
    methods->addMethod(std::make_shared<FunctionMethod>(
        "VOID", "PresenceStatus status, string message", "setStatus",
        [](const Params& p) {
            // The type test must stay on the left: valueAt reads parameter 0 as a RequestedStatus,
            // and && makes sure that happens just after the types have matched.
            return acceptsTypes<RequestedStatus, std::string>(p) &&
                   isValidStatus(valueAt<RequestedStatus>(p, 0));
        },
        [self](const Params& p) {
            // Calls the two-argument overload, which sets the status first and then the message.
            self->setStatus(*valueAt<RequestedStatus>(p, 0).status, valueAt<std::string>(p, 1));
            return voidValue();
        }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "int", "list(PresenceStatus) statuses", "setSimulatedStatuses",
        [](const Params& p) {
            return acceptsTypes<StatusList>(p) && isValidStatusList(valueAt<StatusList>(p, 0));
        },
        [self](const Params& p) {
            // Unwraps the requested entries into plain statuses, keeping their order and any
            // duplicates.
            std::vector<PresenceStatus> statuses;
            for (const auto& requested : *valueAt<StatusList>(p, 0))
                statuses.push_back(*requested.status);
            self->setSimulatedStatuses(statuses);
            // Returns how many statuses were set, not the service's bool, which could be false
            // just for the empty list already refused above.
            return typedValue<int>("int", static_cast<int>(statuses.size()));
        }));
    // The parameter type is the sole condition. An email that the service has no status for is not
    // an error but yields Offline.
    methods->addMethod(std::make_shared<FunctionMethod>(
        "PresenceStatus", "string email", "contactStatus", acceptsTypes<std::string>,
        [self](const Params& p) {
            return statusValue(self->getContactStatus(valueAt<std::string>(p, 0)));
        }));
}

// Wraps the service as a typed parameter, so that the reflected object can itself be passed as an
// argument to a reflected method.
std::shared_ptr<PlexaUnified::FormalParameter> PresenceServiceReflector::toFormalParameter() {
    return std::make_shared<PlexaUnified::ActualParameter<std::shared_ptr<PresenceService>>>(
        "PresenceService", "service", service_);
}

// ---------------------------------------------------------------------------------------------

PresenceStatusReflector::PresenceStatusReflector(std::string name) : name_(std::move(name)) {
    // The name may match no status; the reflector is still built, and the properties below then
    // take their fallback values.
    auto status = parseStatus(name_);
    // Stays -1 if the name matches no status.
    int ordinal = -1;
    // Testing `status` in the loop condition keeps the body from dereferencing an empty optional.
    // The ordinal is the position in allStatuses(), counted from 0, so the third status gets 2.
    for (std::size_t i = 0; status && i < allStatuses().size(); ++i)
        if (allStatuses()[i] == *status)
            ordinal = static_cast<int>(i);
    auto properties = Properties();
    // Adds a property whose value is worked out once, here. No notifier is given because the value
    // cannot change, and each read returns the same stored object.
    auto constant = [properties](const std::string& type, const std::string& propertyName,
                                 std::shared_ptr<ReturnValue> value) {
        properties->addProperty(std::make_shared<FunctionProperty>(
            type, propertyName, true, nullptr, [value] { return value; }));
    };
    // Shows the text as it was passed in, even when it names no status.
    constant("string", "name", typedValue<std::string>("string", name_));
    constant("int", "ordinal", typedValue<int>("int", ordinal));
    // An unknown name counts as not online; the has_value test must come first to guard the
    // dereference.
    constant("bool", "online",
             typedValue<bool>("bool", status.has_value() && *status != PresenceStatus::Offline));
}

// Passes on the text together with its parse result, which may be empty. An unknown name is
// therefore not refused here but later, when isValidStatus or isValidStatusList checks the
// argument.
std::shared_ptr<PlexaUnified::FormalParameter> PresenceStatusReflector::toFormalParameter() {
    return std::make_shared<PlexaUnified::ActualParameter<RequestedStatus>>(
        "PresenceStatus", "status", RequestedStatus{name_, parseStatus(name_)});
}

// ---------------------------------------------------------------------------------------------

ServiceEventReflector::ServiceEventReflector(std::shared_ptr<ServiceEvent> event)
    : event_(std::move(event)) {
    // Same split as in the service reflector: properties watch the event weakly, while the two
    // methods hold it through `self`.
    std::weak_ptr<ServiceEvent> weak = event_;
    auto self = event_;
    // The event must not be null. The cast gives null if the event's notifier set is missing or of
    // another type, and the properties are then added without notifiers.
    auto notifiers = std::dynamic_pointer_cast<PlexaUnified::ServiceEventNotifiers>(
        event_->getUnifiedBusinessObjectNotifiers());
    // Captures by reference, which is sound because the lambda is used just while this constructor
    // runs. It must not be stored in a property.
    auto notifier = [&notifiers](std::shared_ptr<PlexaUnified::PropertyNotifier> (
                        PlexaUnified::ServiceEventNotifiers::*getter)()) {
        return notifiers ? ((*notifiers).*getter)() : nullptr;
    };
    using N = PlexaUnified::ServiceEventNotifiers;
    using E = ServiceEvent;
    auto properties = Properties();

    properties->addProperty(readOnlyProperty<E>(
        "string", "eventType", true, notifier(&N::getEventTypeNotifier), weak,
        [](E& e) { return typedValue<std::string>("string", e.getEventType()); }));
    // No check is passed for the settable event fields, so a value of the right type has no
    // further range limit here.
    properties->addProperty(settableProperty<unsigned int, E>(
        "unsigned int", "featureSetId", notifier(&N::getFeatureSetIdNotifier), weak,
        [](E& e) { return typedValue<unsigned int>("unsigned int", e.getFeatureSetId()); },
        [](E& e, const unsigned int& v) { e.setFeatureSetId(v); }));
    properties->addProperty(readOnlyProperty<E>(
        "unsigned int", "sourceServiceId", true, notifier(&N::getSourceServiceIdNotifier), weak,
        [](E& e) { return typedValue<unsigned int>("unsigned int", e.getSourceServiceId()); }));
    properties->addProperty(readOnlyProperty<E>(
        "string", "sourceServiceName", true, notifier(&N::getSourceServiceNameNotifier), weak,
        [](E& e) { return typedValue<std::string>("string", e.getSourceServiceName()); }));
    properties->addProperty(settableProperty<long long, E>(
        "long long", "eventTime", notifier(&N::getEventTimeNotifier), weak,
        [](E& e) { return typedValue<long long>("long long", e.getEventTime()); },
        [](E& e, const long long& v) { e.setEventTime(v); }));
    properties->addProperty(settableProperty<int, E>(
        "int", "priority", notifier(&N::getPriorityNotifier), weak,
        [](E& e) { return typedValue<int>("int", e.getPriority()); },
        [](E& e, const int& v) { e.setPriority(v); }));
    properties->addProperty(settableProperty<std::string, E>(
        "string", "payload", notifier(&N::getPayloadNotifier), weak,
        [](E& e) { return typedValue<std::string>("string", e.getPayload()); },
        [](E& e, const std::string& v) { e.setPayload(v); }));
    // handled, resultCode and resultText are read-only as properties; markHandled takes the code
    // and the text together, so they are not set one at a time.
    properties->addProperty(
        readOnlyProperty<E>("bool", "handled", true, notifier(&N::getHandledNotifier), weak,
                            [](E& e) { return typedValue<bool>("bool", e.isHandled()); }));
    properties->addProperty(
        readOnlyProperty<E>("int", "resultCode", true, notifier(&N::getResultCodeNotifier), weak,
                            [](E& e) { return typedValue<int>("int", e.getResultCode()); }));
    properties->addProperty(readOnlyProperty<E>(
        "string", "resultText", true, notifier(&N::getResultTextNotifier), weak,
        [](E& e) { return typedValue<std::string>("string", e.getResultText()); }));

    // The parameter order is fixed by the positions read below: the code is 0, the text is 1.
    Methods()->addMethod(std::make_shared<FunctionMethod>(
        "VOID", "int resultCode, string resultText", "markHandled", acceptsTypes<int, std::string>,
        [self](const Params& p) {
            self->markHandled(valueAt<int>(p, 0), valueAt<std::string>(p, 1));
            return voidValue();
        }));
    // The empty type list means the method is matched by a call without parameters.
    Methods()->addMethod(std::make_shared<FunctionMethod>("VOID", "", "clearHandled",
                                                          acceptsTypes<>, [self](const Params&) {
                                                              self->clearHandled();
                                                              return voidValue();
                                                          }));
}

// The parameter is typed as the base ServiceEvent, so an event of a derived class is also handed
// over under that type.
std::shared_ptr<PlexaUnified::FormalParameter> ServiceEventReflector::toFormalParameter() {
    return std::make_shared<PlexaUnified::ActualParameter<std::shared_ptr<ServiceEvent>>>(
        "ServiceEvent", "event", event_);
}

}  // namespace PlexaSamples::Presence
