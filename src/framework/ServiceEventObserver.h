/// @file
/// ServiceEventObserver: the callbacks an event makes to its observers.
#pragma once

#include <string>

#include "foundation/Export.h"
#include "framework/UnifiedBusinessObjectObserver.h"

namespace PlexaUnified {

/// Observer of a ServiceEvent, registered with the event's addObserver. Besides the
/// business-object callbacks it has one callback per event property (see ServiceEvent for the
/// list); each is called after the property has changed, so the observer reads the new value
/// from the event. Callbacks run on the thread that changed the event (the dispatcher thread
/// once the event is committed) with no lock of the event held.
///
/// Thread-affine: called on the thread that changes the event.
class PLEXA_EXPORT ServiceEventObserver : public virtual UnifiedBusinessObjectObserver {
public:
    ServiceEventObserver() = default;
    /// Copyable and movable.
    ///@{
    ServiceEventObserver(const ServiceEventObserver&) = default;
    ServiceEventObserver(ServiceEventObserver&&) = default;
    ServiceEventObserver& operator=(const ServiceEventObserver&) = default;
    ServiceEventObserver& operator=(ServiceEventObserver&&) = default;
    ~ServiceEventObserver() override;
    ///@}

    virtual void OnEventTypeChanged() = 0;          ///< ServiceEvent::getEventType()
    virtual void OnFeatureSetIdChanged() = 0;       ///< ServiceEvent::getFeatureSetId()
    virtual void OnSourceServiceIdChanged() = 0;    ///< ServiceEvent::getSourceServiceId()
    virtual void OnSourceServiceNameChanged() = 0;  ///< ServiceEvent::getSourceServiceName()
    virtual void OnEventTimeChanged() = 0;          ///< ServiceEvent::getEventTime()
    virtual void OnPriorityChanged() = 0;           ///< ServiceEvent::getPriority()
    virtual void OnPayloadChanged() = 0;            ///< ServiceEvent::getPayload()
    virtual void OnHandledChanged() = 0;            ///< ServiceEvent::isHandled()
    virtual void OnResultCodeChanged() = 0;         ///< ServiceEvent::getResultCode()
    virtual void OnResultTextChanged() = 0;         ///< ServiceEvent::getResultText()

    /// "ServiceEventObserver".
    std::string getInterfaceName() override;
};

}  // namespace PlexaUnified
