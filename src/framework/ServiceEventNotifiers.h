/// @file
/// ServiceEventNotifiers: the property notifiers of an event.
#pragma once

#include <memory>

#include "foundation/Export.h"
#include "framework/UnifiedBusinessObjectNotifiers.h"

namespace PlexaUnified {

class PropertyNotifier;

/// The notifier set of a ServiceEvent: the GUID notifier plus one notifier per event property
/// (see ServiceEvent for the list). Each getter returns the same notifier on every call, created
/// on first request without a lock: ask on the dispatcher thread. An event's notifier set derives
/// from this interface, UnifiedBusinessObjectNotifiersImpl and ServiceEventObserver, and is
/// registered on its own event, so that each On\<Property>Changed fires the property's notifier.
///
/// Dispatcher thread only.
class PLEXA_EXPORT ServiceEventNotifiers : public virtual UnifiedBusinessObjectNotifiers {
public:
    ServiceEventNotifiers() = default;
    /// Copyable and movable.
    ///@{
    ServiceEventNotifiers(const ServiceEventNotifiers&) = default;
    ServiceEventNotifiers(ServiceEventNotifiers&&) = default;
    ServiceEventNotifiers& operator=(const ServiceEventNotifiers&) = default;
    ServiceEventNotifiers& operator=(ServiceEventNotifiers&&) = default;
    ~ServiceEventNotifiers() override;
    ///@}

    /// The notifier of each event property, fired when that property changes: the event type, the
    /// feature-set id, the source service's id and name, the event time, the priority, the payload,
    /// the handled flag, the result code and the result text.
    ///@{
    virtual std::shared_ptr<PropertyNotifier> getEventTypeNotifier() = 0;
    virtual std::shared_ptr<PropertyNotifier> getFeatureSetIdNotifier() = 0;
    virtual std::shared_ptr<PropertyNotifier> getSourceServiceIdNotifier() = 0;
    virtual std::shared_ptr<PropertyNotifier> getSourceServiceNameNotifier() = 0;
    virtual std::shared_ptr<PropertyNotifier> getEventTimeNotifier() = 0;
    virtual std::shared_ptr<PropertyNotifier> getPriorityNotifier() = 0;
    virtual std::shared_ptr<PropertyNotifier> getPayloadNotifier() = 0;
    virtual std::shared_ptr<PropertyNotifier> getHandledNotifier() = 0;
    virtual std::shared_ptr<PropertyNotifier> getResultCodeNotifier() = 0;
    virtual std::shared_ptr<PropertyNotifier> getResultTextNotifier() = 0;
    ///@}
};

}  // namespace PlexaUnified
