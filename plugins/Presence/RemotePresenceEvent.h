// RemotePresenceEvent: a presence change reported for a contact, as a service event.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "framework/ServiceEvent.h"
#include "framework/UnifiedBusinessObjectImpl.h"

namespace PlexaUnified {
class UnifiedFactory;
}

namespace PlexaSamples::Presence {

// The event type "RemotePresenceChanged", raised by the presence simulation: its payload is the
// contact's e-mail address and the new status name separated by one blank
// ("alice@example.com Away"), its source the PresenceService. The presence service marks it
// handled once it has applied the change (result code 0, or 1 when no contact of the contact
// service has that address).
//
// Built uncommitted on the simulation's pool thread, filled there, committed, then handed to
// the dispatcher thread, where every later change happens. Getters may be called on any
// thread; each setter checks update access first and tells the ServiceEventObserver observers
// of each property that changed.
//
// Thread-affine once committed: changes on the dispatcher thread only.
class RemotePresenceEvent : public PlexaUnified::ServiceEvent,
                            public PlexaUnified::UnifiedBusinessObjectImpl {
public:
    static constexpr const char* kEventType = "RemotePresenceChanged";

    // An uncommitted event (any thread) of the type above.
    RemotePresenceEvent(std::shared_ptr<PlexaUnified::UnifiedFactory> factory,
                        unsigned int featureSetId, unsigned int sourceServiceId,
                        const std::string& sourceServiceName, long long eventTime,
                        const std::string& payload);

    std::string getEventType() override;
    unsigned int getFeatureSetId() override;
    unsigned int getSourceServiceId() override;
    std::string getSourceServiceName() override;
    long long getEventTime() override;
    int getPriority() override;
    std::string getPayload() override;
    bool isHandled() override;
    int getResultCode() override;
    std::string getResultText() override;

    void setFeatureSetId(unsigned int featureSetId) override;
    void setEventTime(long long steadyNanoseconds) override;
    void setPriority(int priority) override;
    void setPayload(const std::string& payload) override;
    void markHandled(int resultCode, const std::string& resultText) override;
    void clearHandled() override;

protected:
    void createNotifiers() override;

private:
    // Stores `value` into `field` under the lock; true when it changed.
    template <typename T>
    bool store(T& field, const T& value);
    void setOutcome(bool handled, int resultCode, const std::string& resultText);

    mutable std::mutex lock_;
    const unsigned int sourceServiceId_;
    const std::string sourceServiceName_;
    unsigned int featureSetId_;
    long long eventTime_;
    int priority_ = 0;
    std::string payload_;
    bool handled_ = false;
    int resultCode_ = 0;
    std::string resultText_;
};

}  // namespace PlexaSamples::Presence
