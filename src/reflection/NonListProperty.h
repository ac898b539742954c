/// @file
/// A reflected property holding a single value, with its change notifier.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "reflection/Property.h"

namespace PlexaUnified {

class PropertyNotifier;
class PropertyNotifierConnection;

/// A property whose change is signalled by one `PropertyNotifier`; `subscribe` connects a callback
/// to it. Abstract: plug-ins implement `getValue`, `acceptsSetParameters` and `setValue`.
///
/// Copies share the notifier. Thread-safety: `subscribe` runs where the notifier may be used, in
/// the framework the dispatcher thread.
class PLEXA_EXPORT NonListProperty : public Property {
public:
    /// Stores the four property fields and the notifier.
    NonListProperty(const std::string& type, const std::string& propertyName, const bool& readOnly,
                    const bool& primitive, std::shared_ptr<PropertyNotifier> notifier);
    /// Copyable.
    ///@{
    NonListProperty(const NonListProperty&) = default;
    NonListProperty& operator=(const NonListProperty&) = default;
    ~NonListProperty() override = 0;
    ///@}

    /// Connects a wrapper calling `callback` to the notifier and returns the connection handle; an
    /// empty handle when the property has no notifier.
    std::weak_ptr<PropertyNotifierConnection> subscribe(std::function<void()> callback);

private:
    std::shared_ptr<PropertyNotifier> notifier_;
};

}  // namespace PlexaUnified
