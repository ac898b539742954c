/// @file
/// ServiceEvent: the interface of the events handed to feature sets and services.
#pragma once

#include <string>

#include "foundation/Export.h"
#include "framework/UnifiedBusinessObject.h"

namespace PlexaUnified {

/// An event: a business object that carries one occurrence (an incoming call, a sign-in, a
/// provisioning change) from the service or client that raised it to the feature sets and
/// services that handle it. Lists of events are passed to UnifiedFactory::StartFeatureSet and
/// StopFeatureSet, which hand them on unchanged; the framework itself reads nothing but what
/// UnifiedBusinessObject offers.
///
/// An event has ten properties. Each has a getter here, a callback in ServiceEventObserver
/// (On\<Property>Changed) and a notifier in ServiceEventNotifiers (get\<Property>Notifier):
///
/// ```
///  property           getter                  kind
///  EventType          getEventType()          what happened, e.g. "IncomingCall"
///  FeatureSetId       getFeatureSetId()       the feature set it is addressed to (0: any)
///  SourceServiceId    getSourceServiceId()    id of the service that raised it (0: the client)
///  SourceServiceName  getSourceServiceName()  name of that service
///  EventTime          getEventTime()          when it was raised (steady clock, nanoseconds)
///  Priority           getPriority()           larger is more urgent; 0 is normal
///  Payload            getPayload()            the event's data as text (its format is the
///                                             event type's business)
///  Handled            isHandled()             whether a handler has dealt with it
///  ResultCode         getResultCode()         the handler's outcome; 0 means success
///  ResultText         getResultText()         the handler's outcome as text
/// ```
///
/// EventType, SourceServiceId and SourceServiceName are chosen by whoever raises the event,
/// normally when building it; the other properties change through the six operations below.
///
/// An event class combines this interface with UnifiedBusinessObjectImpl. It is usually built
/// uncommitted on any thread, filled, then committed to the services dispatcher; from then on
/// each operation that changes a property must call EnsureUpdateAccess(true) first (and so
/// throws DispatcherAccessException off the dispatcher thread), then store the value, then tell
/// the ServiceEventObserver observers with the property's callback. A setter that stores the
/// value already held changes nothing and calls nobody. Getters may be called on any thread.
///
/// Thread-affine once committed: changes on the dispatcher thread only.
class PLEXA_EXPORT ServiceEvent : public virtual UnifiedBusinessObject {
public:
    ServiceEvent() = default;
    /// Copyable and movable.
    ///@{
    ServiceEvent(const ServiceEvent&) = default;
    ServiceEvent(ServiceEvent&&) = default;
    ServiceEvent& operator=(const ServiceEvent&) = default;
    ServiceEvent& operator=(ServiceEvent&&) = default;
    ~ServiceEvent() override;
    ///@}

    /// What happened, e.g. "IncomingCall".
    virtual std::string getEventType() = 0;
    /// The id of the feature set the event is addressed to; 0 when any may handle it.
    virtual unsigned int getFeatureSetId() = 0;
    /// The id of the service that raised the event; 0 when the client raised it.
    virtual unsigned int getSourceServiceId() = 0;
    /// The name of the service that raised the event; empty when the client raised it.
    virtual std::string getSourceServiceName() = 0;
    /// When the event was raised, in steady-clock nanoseconds (plexa::SteadyClock::now()).
    virtual long long getEventTime() = 0;
    /// The urgency of the event; larger is more urgent, 0 is normal, negative is background.
    virtual int getPriority() = 0;
    /// The event's data as text.
    virtual std::string getPayload() = 0;
    /// True once a handler has called markHandled(), until clearHandled().
    virtual bool isHandled() = 0;
    /// The outcome the handler gave to markHandled(); 0 means success. 0 while not handled.
    virtual int getResultCode() = 0;
    /// The outcome as text, as given to markHandled(). Empty while not handled.
    virtual std::string getResultText() = 0;

    /// Re-addresses the event to another feature set (0: any). Fires FeatureSetId.
    virtual void setFeatureSetId(unsigned int featureSetId) = 0;
    /// Re-stamps the event, e.g. when it is raised again. Fires EventTime.
    virtual void setEventTime(long long steadyNanoseconds) = 0;
    /// Changes the urgency. Fires Priority.
    virtual void setPriority(int priority) = 0;
    /// Replaces the data. Fires Payload.
    virtual void setPayload(const std::string& payload) = 0;
    /// Records that a handler has dealt with the event, with its outcome: Handled becomes true
    /// and ResultCode and ResultText take the given values. Fires each of the three that changed.
    virtual void markHandled(int resultCode, const std::string& resultText) = 0;
    /// Makes the event unhandled again, to pass it on: Handled false, ResultCode 0, ResultText
    /// empty. Fires each of the three that changed.
    virtual void clearHandled() = 0;

    /// "ServiceEvent".
    std::string getInterfaceName() override;
};

}  // namespace PlexaUnified
