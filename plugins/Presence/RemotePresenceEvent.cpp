// RemotePresenceEvent: the service event of a remote presence change.
#include "RemotePresenceEvent.h"

#include <utility>

#include "RemotePresenceEventNotifiers.h"
#include "framework/ServiceEventObserver.h"

namespace PlexaSamples::Presence {

using PlexaUnified::ServiceEventObserver;

// Holds one presence change as a service event whose fields can be read from any thread under a
// lock. Each setter checks update access, stores the value through store, and tells the observers
// only if it differed. Handling an event goes through setOutcome, which treats the flag, code and
// text as one group. The notifier set is created on demand and attached as an ordinary observer,
// so it hears the same callbacks as the others.
RemotePresenceEvent::RemotePresenceEvent(std::shared_ptr<PlexaUnified::UnifiedFactory> factory,
                                         unsigned int featureSetId, unsigned int sourceServiceId,
                                         const std::string& sourceServiceName, long long eventTime,
                                         const std::string& payload)
    : UnifiedBusinessObjectImpl(std::move(factory), true, kEventType),
      sourceServiceId_(sourceServiceId),
      sourceServiceName_(sourceServiceName),
      featureSetId_(featureSetId),
      eventTime_(eventTime),
      payload_(payload) {}

std::string RemotePresenceEvent::getEventType() {
    return kEventType;
}

unsigned int RemotePresenceEvent::getFeatureSetId() {
    std::lock_guard<std::mutex> lock(lock_);
    return featureSetId_;
}

unsigned int RemotePresenceEvent::getSourceServiceId() {
    // No lock is needed, as the source id and name are const and set in the constructor.
    return sourceServiceId_;
}

std::string RemotePresenceEvent::getSourceServiceName() {
    return sourceServiceName_;
}

long long RemotePresenceEvent::getEventTime() {
    std::lock_guard<std::mutex> lock(lock_);
    return eventTime_;
}

int RemotePresenceEvent::getPriority() {
    std::lock_guard<std::mutex> lock(lock_);
    return priority_;
}

std::string RemotePresenceEvent::getPayload() {
    std::lock_guard<std::mutex> lock(lock_);
    return payload_;
}

bool RemotePresenceEvent::isHandled() {
    std::lock_guard<std::mutex> lock(lock_);
    return handled_;
}

int RemotePresenceEvent::getResultCode() {
    std::lock_guard<std::mutex> lock(lock_);
    return resultCode_;
}

std::string RemotePresenceEvent::getResultText() {
    std::lock_guard<std::mutex> lock(lock_);
    return resultText_;
}

// Returning whether the value changed lets callers notify after the lock is released, so an
// observer can call the getters without deadlocking on this mutex.
template <typename T>
bool RemotePresenceEvent::store(T& field, const T& value) {
    std::lock_guard<std::mutex> lock(lock_);
    // Setting an equal value counts as no change and stays silent.
    if (field == value)
        return false;
    field = value;
    return true;
}

void RemotePresenceEvent::setFeatureSetId(unsigned int featureSetId) {
    // Checked before anything is stored, so a refused call leaves the event as it was.
    EnsureUpdateAccess(true);
    if (store(featureSetId_, featureSetId))
        notifyObservers(&ServiceEventObserver::OnFeatureSetIdChanged);
}

void RemotePresenceEvent::setEventTime(long long steadyNanoseconds) {
    EnsureUpdateAccess(true);
    if (store(eventTime_, steadyNanoseconds))
        notifyObservers(&ServiceEventObserver::OnEventTimeChanged);
}

void RemotePresenceEvent::setPriority(int priority) {
    EnsureUpdateAccess(true);
    if (store(priority_, priority))
        notifyObservers(&ServiceEventObserver::OnPriorityChanged);
}

void RemotePresenceEvent::setPayload(const std::string& payload) {
    EnsureUpdateAccess(true);
    if (store(payload_, payload))
        notifyObservers(&ServiceEventObserver::OnPayloadChanged);
}

void RemotePresenceEvent::markHandled(int resultCode, const std::string& resultText) {
    EnsureUpdateAccess(true);
    setOutcome(true, resultCode, resultText);
}

void RemotePresenceEvent::clearHandled() {
    EnsureUpdateAccess(true);
    // Restores the outcome fields to the values of a new event, and observers hear only of those
    // that differed.
    setOutcome(false, 0, std::string());
}

void RemotePresenceEvent::setOutcome(bool handled, int resultCode, const std::string& resultText) {
    // All three fields are stored before the first callback, so an observer of the handled flag
    // already reads the matching code and text. On a new event, markHandled(0, "done") changes
    // flag and text but not the code, which was 0, so two callbacks follow.
    bool handledChanged = store(handled_, handled);
    bool codeChanged = store(resultCode_, resultCode);
    bool textChanged = store(resultText_, resultText);
    if (handledChanged)
        notifyObservers(&ServiceEventObserver::OnHandledChanged);
    if (codeChanged)
        notifyObservers(&ServiceEventObserver::OnResultCodeChanged);
    if (textChanged)
        notifyObservers(&ServiceEventObserver::OnResultTextChanged);
}

void RemotePresenceEvent::createNotifiers() {
    // A second set would be registered as a further observer of the same event.
    if (notifiers)
        return;
    auto set = std::make_shared<RemotePresenceEventNotifiers>();
    // The same object is kept as the notifier set and registered as observer; without the
    // registration its notifiers would not fire.
    notifiers = set;
    addObserver(set);
}

}  // namespace PlexaSamples::Presence
