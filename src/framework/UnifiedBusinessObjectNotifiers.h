/// @file
/// UnifiedBusinessObjectNotifiers: the property notifiers of a business object.
#pragma once

#include <memory>

#include "foundation/Export.h"

namespace PlexaUnified {

class PropertyNotifier;

/// A business object's set of property notifiers, one per property, fetched with
/// UnifiedBusinessObject::getUnifiedBusinessObjectNotifiers(). Subscribers connect a callback to
/// a property's notifier and are called each time the object fires it. Interfaces for richer
/// objects (UnifiedServiceNotifiers, ServiceEventNotifiers) extend this one virtually and add a
/// notifier per property; UnifiedBusinessObjectNotifiersImpl is the implementation to build on.
///
/// Notifiers are created on first request without a lock: ask for them on the dispatcher thread.
///
/// Dispatcher thread only.
class PLEXA_EXPORT UnifiedBusinessObjectNotifiers {
public:
    UnifiedBusinessObjectNotifiers() = default;
    /// Copyable and movable.
    ///@{
    UnifiedBusinessObjectNotifiers(const UnifiedBusinessObjectNotifiers&) = default;
    UnifiedBusinessObjectNotifiers(UnifiedBusinessObjectNotifiers&&) = default;
    UnifiedBusinessObjectNotifiers& operator=(const UnifiedBusinessObjectNotifiers&) = default;
    UnifiedBusinessObjectNotifiers& operator=(UnifiedBusinessObjectNotifiers&&) = default;
    virtual ~UnifiedBusinessObjectNotifiers();
    ///@}

    /// The notifier of the GUID property; the same notifier on every call.
    virtual std::shared_ptr<PropertyNotifier> getGuidNotifier() = 0;
};

}  // namespace PlexaUnified
