// UnifiedBusinessObjectNotifiersImpl: the GUID notifier of business-object notifier sets.
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"

#include "framework/PropertyNotifier.h"
#include "framework/PropertyNotifierImpl.h"

namespace PlexaUnified {

// Holds one notifier for the GUID, made on demand, and fires it when the observed object reports a
// change. getGuidNotifier() creates it on first request and stores it in guidNotifier_, which
// OnGuidChanged() and OnInfoChanged() then fire. A change reported before that request fires
// nothing and creates nothing. No step here takes a lock.
UnifiedBusinessObjectNotifiersImpl::UnifiedBusinessObjectNotifiersImpl() = default;

// Copies and moves share the source's GUID notifier (the source keeps it as well); the
// enable_shared_from_this part is never copied.
UnifiedBusinessObjectNotifiersImpl::UnifiedBusinessObjectNotifiersImpl(
    const UnifiedBusinessObjectNotifiersImpl& other)
    : UnifiedBusinessObjectNotifiers(other),
      UnifiedBusinessObjectObserver(other),
      std::enable_shared_from_this<UnifiedBusinessObjectNotifiersImpl>(),
      guidNotifier_(other.guidNotifier_) {}

UnifiedBusinessObjectNotifiersImpl::UnifiedBusinessObjectNotifiersImpl(
    UnifiedBusinessObjectNotifiersImpl&& other)
    : UnifiedBusinessObjectNotifiers(other),
      UnifiedBusinessObjectObserver(other),
      std::enable_shared_from_this<UnifiedBusinessObjectNotifiersImpl>(),
      guidNotifier_(other.guidNotifier_) {}

UnifiedBusinessObjectNotifiersImpl& UnifiedBusinessObjectNotifiersImpl::operator=(
    const UnifiedBusinessObjectNotifiersImpl& other) {
    // Subscribers of the notifier held until now are no longer reached through this set. If
    // `other` has none yet, nothing is shared: each set later makes its own.
    guidNotifier_ = other.guidNotifier_;
    return *this;
}

UnifiedBusinessObjectNotifiersImpl& UnifiedBusinessObjectNotifiersImpl::operator=(
    UnifiedBusinessObjectNotifiersImpl&& other) {
    guidNotifier_ = other.guidNotifier_;
    return *this;
}

UnifiedBusinessObjectNotifiersImpl::~UnifiedBusinessObjectNotifiersImpl() = default;

std::shared_ptr<PropertyNotifier> UnifiedBusinessObjectNotifiersImpl::getGuidNotifier() {
    return createIfMissing(guidNotifier_);
}

void UnifiedBusinessObjectNotifiersImpl::OnGuidChanged() {
    fireIfCreated(guidNotifier_);
}

void UnifiedBusinessObjectNotifiersImpl::OnInfoChanged() {
    // Fires on every information change, even though the GUID stays the same, so a subscriber
    // can't take the call as a sign of a new value.
    fireIfCreated(guidNotifier_);
}

void UnifiedBusinessObjectNotifiersImpl::fireIfCreated(
    const std::shared_ptr<PropertyNotifierImpl>& notifier) {
    if (notifier)
        notifier->fire();
}

// `notifier` is a reference to the caller's member, so the new object stays there and later calls
// return it.
std::shared_ptr<PropertyNotifier> UnifiedBusinessObjectNotifiersImpl::createIfMissing(
    std::shared_ptr<PropertyNotifierImpl>& notifier) {
    if (!notifier)
        notifier = std::make_shared<PropertyNotifierImpl>();
    return notifier;
}

}  // namespace PlexaUnified
