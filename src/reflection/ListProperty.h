/// @file
/// A reflected property holding a list, with list-change subscriptions.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "reflection/Property.h"

namespace PlexaUnified {

class PropertyNotifierConnection;

/// A list property: `isList()` answers true, and `subscribe` takes a callback with the list-change
/// arguments (`bool, int, int`), which the plug-in produces and the framework passes on untouched.
///
/// Thread-safety: as the plug-in's subclass defines.
class PLEXA_EXPORT ListProperty : public Property {
public:
    /// Stores the four property fields.
    ListProperty(const std::string& type, const std::string& propertyName, const bool& readOnly,
                 const bool& primitive);
    ~ListProperty() override;

    /// True.
    bool isList() override;
    /// Connects the callback to the list's change signal; the plug-in returns the handle.
    virtual std::weak_ptr<PropertyNotifierConnection> subscribe(
        std::function<void(bool, int, int)> callback) = 0;
};

}  // namespace PlexaUnified
