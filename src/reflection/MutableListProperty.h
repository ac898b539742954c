/// @file
/// A reflected property holding a list of mutable objects.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "reflection/Property.h"

namespace PlexaUnified {

class PropertyNotifierConnection;

/// A property over a list of mutable objects: `subscribe` takes a callback with four list-change
/// arguments (`bool, int, int, int`), produced by the plug-in and passed on untouched. It does not
/// derive from `ListProperty` and answers `isList()` false unless a subclass overrides it.
///
/// Thread-safety: as the plug-in's subclass defines.
class PLEXA_EXPORT MutableListProperty : public Property {
public:
    /// Stores the four property fields.
    MutableListProperty(const std::string& type, const std::string& propertyName,
                        const bool& readOnly, const bool& primitive);
    ~MutableListProperty() override;

    /// Connects the callback to the list's change signal; the plug-in returns the handle.
    virtual std::weak_ptr<PropertyNotifierConnection> subscribe(
        std::function<void(bool, int, int, int)> callback) = 0;
};

}  // namespace PlexaUnified
