/// @file
/// UnifiedBusinessObjectNotifiersImpl: the base implementation of business-object notifier sets.
#pragma once

#include <memory>

#include "foundation/Export.h"
#include "framework/UnifiedBusinessObjectNotifiers.h"
#include "framework/UnifiedBusinessObjectObserver.h"

namespace PlexaUnified {

class PropertyNotifier;
class PropertyNotifierImpl;

/// Implements the GUID notifier of a notifier set, and is at the same time an observer, so that
/// a set registered with addObserver on its own object turns the object's change calls into
/// notifier firings. Richer sets derive from it together with their interface and observer
/// interface and fire their own notifiers from the observer callbacks:
///
/// ```
///  class EventNotifiers : public ServiceEventNotifiers, public UnifiedBusinessObjectNotifiersImpl,
///                         public ServiceEventObserver { ... };
/// ```
///
/// Copies share the source's GUID notifier. Not thread-safe: notifiers are created on first
/// request without a lock and fired on the thread that changes the object (the dispatcher
/// thread once the object is committed).
class PLEXA_EXPORT UnifiedBusinessObjectNotifiersImpl
    : public virtual UnifiedBusinessObjectNotifiers,
      public virtual UnifiedBusinessObjectObserver,
      public std::enable_shared_from_this<UnifiedBusinessObjectNotifiersImpl> {
public:
    /// No GUID notifier yet.
    UnifiedBusinessObjectNotifiersImpl();
    /// Copyable and movable.
    ///@{
    UnifiedBusinessObjectNotifiersImpl(const UnifiedBusinessObjectNotifiersImpl& other);
    UnifiedBusinessObjectNotifiersImpl(UnifiedBusinessObjectNotifiersImpl&& other);
    UnifiedBusinessObjectNotifiersImpl& operator=(const UnifiedBusinessObjectNotifiersImpl& other);
    UnifiedBusinessObjectNotifiersImpl& operator=(UnifiedBusinessObjectNotifiersImpl&& other);
    ~UnifiedBusinessObjectNotifiersImpl() override;
    ///@}

    /// Creates the GUID notifier on first call and returns the same notifier on every call.
    std::shared_ptr<PropertyNotifier> getGuidNotifier() override;

    /// Fires the GUID notifier if it has been created; nothing otherwise.
    void OnGuidChanged() override;

    /// Fires the GUID notifier if it has been created; nothing otherwise. Derived sets override
    /// this to fire their own notifiers as well.
    void OnInfoChanged() override;

protected:
    /// Fires `notifier` if it exists; the helper derived sets use for their own notifiers.
    static void fireIfCreated(const std::shared_ptr<PropertyNotifierImpl>& notifier);

    /// Returns `notifier`, creating it first if it is empty; the helper derived sets use for
    /// their own notifier getters.
    static std::shared_ptr<PropertyNotifier> createIfMissing(
        std::shared_ptr<PropertyNotifierImpl>& notifier);

private:
    std::shared_ptr<PropertyNotifierImpl> guidNotifier_;
};

}  // namespace PlexaUnified
