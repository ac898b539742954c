// A reflected property holding a single value, with its change notifier.
#include "reflection/NonListProperty.h"

#include <utility>

#include "framework/PropertyNotifier.h"

namespace PlexaUnified {

// Ties a single-valued property to a shared change notifier, which may be absent; subscribing then
// yields an expired handle instead of an error.
NonListProperty::NonListProperty(const std::string& type, const std::string& propertyName,
                                 const bool& readOnly, const bool& primitive,
                                 std::shared_ptr<PropertyNotifier> notifier)
    : Property(type, propertyName, readOnly, primitive), notifier_(std::move(notifier)) {}

NonListProperty::~NonListProperty() = default;

std::weak_ptr<PropertyNotifierConnection> NonListProperty::subscribe(
    std::function<void()> callback) {
    if (!notifier_) {
        return {};
    }
    // The lambda owns the moved callback, so it outlives this call. The wrapper is non-empty even
    // around an empty callback, which would throw std::bad_function_call only when invoked.
    std::function<void()> wrapper = [callback = std::move(callback)]() { callback(); };
    return notifier_->connect(std::move(wrapper));
}

}  // namespace PlexaUnified
