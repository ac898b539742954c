// RemotePresenceEventNotifiers: the property notifiers of a remote presence event.
#pragma once

#include <memory>

#include "framework/PropertyNotifierImpl.h"
#include "framework/ServiceEventNotifiers.h"
#include "framework/ServiceEventObserver.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"

namespace PlexaSamples::Presence {

// One notifier per event property, fired from the event's observer callbacks (the set observes
// its own event). Notifiers are made on first request; dispatcher thread only.
class RemotePresenceEventNotifiers : public PlexaUnified::ServiceEventNotifiers,
                                     public PlexaUnified::UnifiedBusinessObjectNotifiersImpl,
                                     public PlexaUnified::ServiceEventObserver {
public:
    using Notifier = std::shared_ptr<PlexaUnified::PropertyNotifier>;

    // The type is a constant of the event class, so RemotePresenceEvent itself makes no callback
    // that would fire this notifier.
    Notifier getEventTypeNotifier() override { return createIfMissing(eventType_); }
    Notifier getFeatureSetIdNotifier() override { return createIfMissing(featureSetId_); }
    // Source id and name are fixed at construction, so these two notifiers exist for the interface
    // and get no callback from RemotePresenceEvent.
    Notifier getSourceServiceIdNotifier() override { return createIfMissing(sourceServiceId_); }
    Notifier getSourceServiceNameNotifier() override { return createIfMissing(sourceName_); }
    Notifier getEventTimeNotifier() override { return createIfMissing(eventTime_); }
    Notifier getPriorityNotifier() override { return createIfMissing(priority_); }
    Notifier getPayloadNotifier() override { return createIfMissing(payload_); }
    // Marking an event handled can fire up to three notifiers: this one, the result code's and the
    // result text's, in that order.
    Notifier getHandledNotifier() override { return createIfMissing(handled_); }
    Notifier getResultCodeNotifier() override { return createIfMissing(resultCode_); }
    Notifier getResultTextNotifier() override { return createIfMissing(resultText_); }

    void OnEventTypeChanged() override { fireIfCreated(eventType_); }
    // A property whose notifier was not requested costs nothing here: its slot is still empty and
    // there is nothing to fire.
    void OnFeatureSetIdChanged() override { fireIfCreated(featureSetId_); }
    void OnSourceServiceIdChanged() override { fireIfCreated(sourceServiceId_); }
    void OnSourceServiceNameChanged() override { fireIfCreated(sourceName_); }
    void OnEventTimeChanged() override { fireIfCreated(eventTime_); }
    void OnPriorityChanged() override { fireIfCreated(priority_); }
    void OnPayloadChanged() override { fireIfCreated(payload_); }
    // By the time this runs, the event has stored the new code and text too.
    void OnHandledChanged() override { fireIfCreated(handled_); }
    void OnResultCodeChanged() override { fireIfCreated(resultCode_); }
    void OnResultTextChanged() override { fireIfCreated(resultText_); }

private:
    // One slot per property, used by both its getter and its callback. A new property needs all
    // three, and a callback naming another slot would fire the wrong notifier.
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> eventType_, featureSetId_, sourceServiceId_,
        sourceName_, eventTime_, priority_, payload_, handled_, resultCode_, resultText_;
};

}  // namespace PlexaSamples::Presence
