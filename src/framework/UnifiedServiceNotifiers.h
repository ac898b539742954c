/// @file
/// UnifiedServiceNotifiers: the property notifiers of a service.
#pragma once

#include <memory>

#include "foundation/Export.h"
#include "framework/UnifiedBusinessObjectNotifiers.h"

namespace PlexaUnified {

class PropertyNotifier;

/// The notifier set of a UnifiedService: the GUID notifier plus one notifier for the
/// availability property. A service's notifier set derives from this interface and from
/// UnifiedBusinessObjectNotifiersImpl (and usually from UnifiedServiceObserver, so that it can be
/// registered on its own service and turn the service's change calls into notifier firings).
/// Notifiers are created on first request without a lock: dispatcher thread.
///
/// Dispatcher thread only.
class PLEXA_EXPORT UnifiedServiceNotifiers : public virtual UnifiedBusinessObjectNotifiers {
public:
    UnifiedServiceNotifiers() = default;
    /// Copyable and movable.
    ///@{
    UnifiedServiceNotifiers(const UnifiedServiceNotifiers&) = default;
    UnifiedServiceNotifiers(UnifiedServiceNotifiers&&) = default;
    UnifiedServiceNotifiers& operator=(const UnifiedServiceNotifiers&) = default;
    UnifiedServiceNotifiers& operator=(UnifiedServiceNotifiers&&) = default;
    ~UnifiedServiceNotifiers() override;
    ///@}

    /// Fired whenever UnifiedService::isAvailable() changes; the same notifier on every call.
    virtual std::shared_ptr<PropertyNotifier> getAvailableNotifier() = 0;
};

}  // namespace PlexaUnified
