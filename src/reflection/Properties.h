/// @file
/// The property table of a reflector.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified {

class ParametersCollection;
class Property;

/// The properties of one reflected object, keyed by property name, names unique.
///
/// Names are compared byte for byte (letter case included). A copy is a separate table whose
/// entries share the same `Property` objects: a property added through a copy is not seen through
/// the source. Lookups never throw on their own account; an exception from a property's
/// `acceptsSetParameters` passes through. Thread-safety: not thread-safe; fill before sharing,
/// then only read.
class PLEXA_EXPORT Properties {
public:
    /// An empty table.
    Properties();
    /// Copyable and movable.
    ///@{
    Properties(const Properties&) = default;
    Properties& operator=(const Properties&) = default;
    Properties(Properties&&) = default;
    Properties& operator=(Properties&&) = default;
    ///@}

    /// Stores the property under its `getPropertyName()`; a name already present keeps its
    /// property and the new one is dropped silently.
    void addProperty(std::shared_ptr<Property> property);
    /// The property of exactly that name, or an empty handle.
    std::shared_ptr<Property> getProperty(const std::string& name) const;
    /// The property of that name if its `acceptsSetParameters` answers true, else an empty handle.
    std::shared_ptr<Property> getProperty(const std::string& name,
                                          std::shared_ptr<ParametersCollection> parameters) const;
    /// The names in ascending byte order.
    std::vector<std::string> getPropertyNames() const;
    /// The number of properties.
    int size() const;

private:
    std::map<std::string, std::shared_ptr<Property>> properties_;
};

}  // namespace PlexaUnified
