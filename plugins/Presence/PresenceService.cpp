// PresenceService: own presence, remote presence of contacts and the simulation settings.
#include "PresenceService.h"

#include <utility>

#include "PresenceLogger.h"
#include "RemotePresenceEvent.h"
#include "foundation/Logging.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"
#include "reflection/ActualParameter.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/TypedReturnValue.h"

namespace PlexaSamples::Presence {

namespace {

constexpr const char* kFile = "plugins/Presence/PresenceService";

}  // namespace

PresenceService::PresenceService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
    : ServiceBase(std::move(factory), {kServiceName, kServiceId}) {
    // Starts with the full set of statuses. Since setSimulatedStatuses refuses an empty list, a
    // later change through it cannot leave the simulation without a status.
    simulation_.statuses = allStatuses();
}

PresenceStatus PresenceService::getStatus() const {
    std::lock_guard<std::mutex> lock(lock_);
    return status_;
}

std::string PresenceService::getStatusMessage() const {
    std::lock_guard<std::mutex> lock(lock_);
    return statusMessage_;
}

// An email with no recorded change reads as Offline. find is used instead of operator[], which
// would insert an entry and is not possible in a const method.
PresenceStatus PresenceService::getContactStatus(const std::string& email) const {
    std::lock_guard<std::mutex> lock(lock_);
    auto it = contactStatuses_.find(email);
    return it == contactStatuses_.end() ? PresenceStatus::Offline : it->second;
}

std::string PresenceService::getLastRemoteChange() const {
    std::lock_guard<std::mutex> lock(lock_);
    return lastRemoteChange_;
}

// The lock covers the pointer, not the event: the caller shares the same event object with the
// service.
std::shared_ptr<RemotePresenceEvent> PresenceService::getLastRemoteEvent() const {
    std::lock_guard<std::mutex> lock(lock_);
    return lastRemoteEvent_;
}

int PresenceService::getRemoteChangeCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return remoteChangeCount_;
}

// Returns a copy made under the lock, so period, steps and statuses belong to the same moment and
// the caller can use them without locking.
SimulationSettings PresenceService::getSimulationSettings() const {
    std::lock_guard<std::mutex> lock(lock_);
    return simulation_;
}

bool PresenceService::isSimulationRunning() const {
    std::lock_guard<std::mutex> lock(lock_);
    return simulationRunning_;
}

// Pattern of the setters here: check update access, change the field under lock_, then notify.
// Setting the current value again returns early and sends no notification.
void PresenceService::setStatus(PresenceStatus status) {
    EnsureUpdateAccess(true);
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (status_ == status)
            return;
        status_ = status;
    }
    // The inner block has released lock_ by now. A listener that calls a getter from its callback
    // would otherwise block on the non-recursive mutex.
    notify("status");
}

void PresenceService::setStatusMessage(const std::string& message) {
    EnsureUpdateAccess(true);
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (statusMessage_ == message)
            return;
        statusMessage_ = message;
    }
    notify("statusMessage");
}

// Runs as two separate changes, so up to two notifications are sent, and a reader may see the new
// status with the old message in between.
void PresenceService::setStatus(PresenceStatus status, const std::string& message) {
    setStatus(status);
    setStatusMessage(message);
}

// Returns false for a period below 1 and leaves the settings untouched. Unlike setStatus it does
// not compare with the old value, so setting the same period again still notifies.
bool PresenceService::setSimulationPeriod(int periodMs) {
    EnsureUpdateAccess(true);
    if (periodMs < 1)
        return false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        simulation_.periodMs = periodMs;
    }
    notify("simulation");
    return true;
}

bool PresenceService::setSimulationSteps(int steps) {
    EnsureUpdateAccess(true);
    if (steps < 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        simulation_.steps = steps;
    }
    notify("simulation");
    return true;
}

bool PresenceService::setSimulatedStatuses(const std::vector<PresenceStatus>& statuses) {
    EnsureUpdateAccess(true);
    if (statuses.empty())
        return false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        simulation_.statuses = statuses;
    }
    notify("simulation");
    return true;
}

// Compares first, so repeated starts or stops signal once per actual change. It uses the same
// "simulation" signal as the settings.
void PresenceService::setSimulationRunning(bool running) {
    EnsureUpdateAccess(true);
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (simulationRunning_ == running)
            return;
        simulationRunning_ = running;
    }
    notify("simulation");
}

// Expects a payload of an email, one blank and a status text. The outcome is written into the
// event: 0 for applied, 1 for a contact that was not updated, 2 for a malformed payload.
void PresenceService::applyRemoteChange(const std::shared_ptr<RemotePresenceEvent>& event) {
    EnsureUpdateAccess(true);
    std::string payload = event->getPayload();
    auto blank = payload.find(' ');
    // In "ann some text" the blank is at 3, so the email is "ann" and the text from 4 on, "some
    // text", is parsed as the status.
    std::string email = payload.substr(0, blank);
    auto status =
        blank == std::string::npos ? std::nullopt : parseStatus(payload.substr(blank + 1));
    // A missing blank and an unknown status end here alike: nothing is stored, counted or
    // notified.
    if (!status) {
        event->markHandled(2, "malformed presence change");
        return;
    }
    // Called before lock_ is taken, because it runs code of another service that could call back
    // into this one.
    bool known = forwardToContacts(email, statusName(*status));
    {
        // The change is recorded even if the contact list did not take it, so getContactStatus
        // also answers for emails outside that list.
        std::lock_guard<std::mutex> lock(lock_);
        contactStatuses_[email] = *status;
        lastRemoteChange_ = payload;
        lastRemoteEvent_ = event;
        ++remoteChangeCount_;
    }
    if (known)
        event->markHandled(0, "applied");
    else
        event->markHandled(1, "contact not in the contact list");
    // Sent after the event is marked, so a listener reading lastRemoteEvent finds the result
    // already set.
    notify("remoteChange");
}

// Reaches the contact service through reflection alone, which spares this plug-in a dependency on
// its classes. Returns true just if the called method returned true; each obstacle on the way
// gives false.
bool PresenceService::forwardToContacts(const std::string& email, const std::string& status) {
    if (!contactServiceLookedUp_) {
        // Set before the lookup, so the factory is asked once, whatever it returns.
        contactServiceLookedUp_ = true;
        contactService_ = getFactory()->getService(kContactServiceId);
    }
    // The stored pointer is weak; the strong one taken here keeps the service alive during the
    // call.
    auto contacts = contactService_.lock();
    if (!contacts)
        return false;
    auto reflector = PlexaUnified::ReflectorFactory::GetReflector(contacts);
    if (!reflector)
        return false;
    auto parameters = std::make_shared<PlexaUnified::ParametersCollection>();
    parameters->push_back(
        std::make_shared<PlexaUnified::ActualParameter<std::string>>("string", "email", email));
    parameters->push_back(
        std::make_shared<PlexaUnified::ActualParameter<std::string>>("string", "status", status));
    // Name, parameter types and order must match the method the Contacts plug-in registers:
    // setContactPresence with email, then status.
    auto method = reflector->Methods()->getMethod("setContactPresence", parameters);
    if (!method)
        return false;
    try {
        // The cast yields null for a result of another type, which counts as false.
        auto result = std::dynamic_pointer_cast<PlexaUnified::TypedReturnValue<bool>>(
            method->invoke(parameters));
        return result && result->getReturnValue();
    } catch (...) {
        // An exception from the other service is logged and turned into false, so
        // applyRemoteChange still records the change and marks the event with 1.
        PLEXA_LOG_WARNING(logger(), kFile,
                          "PlexaSamples::Presence::PresenceService::applyRemoteChange",
                          "The contact service refused a presence change for " << email);
        return false;
    }
}

}  // namespace PlexaSamples::Presence
