/// @file
/// The property table of a reflector.
#pragma once

#include <cstdint>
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
    /// One name looked up once and remembered, for framework code that resolves the same name on
    /// the same table again (the interpreter's requests). It keeps the table alive, so a table
    /// freed and another made at the same address never passes for it; it is current while the
    /// table's entries have not changed since (a property added, the table assigned to or moved
    /// from). Immutable once made.
    struct NameLookup {
        std::shared_ptr<const Properties> table;  ///< the table looked in, kept alive
        std::uint64_t changes = 0;                ///< the table's change count when looked up
        std::shared_ptr<Property> property;       ///< what getProperty(name) gave: maybe empty
    };

    /// An empty table.
    Properties();
    /// Copyable and movable. Assigning to a table and moving from it change its entries.
    ///@{
    Properties(const Properties&) = default;
    Properties& operator=(const Properties& other);
    Properties(Properties&& other) noexcept;
    Properties& operator=(Properties&& other) noexcept;
    ~Properties() = default;
    ///@}

    /// Stores the property under its `getPropertyName()`; a name already present keeps its
    /// property and the new one is dropped silently.
    void addProperty(std::shared_ptr<Property> property);
    /// The property of exactly that name, or an empty handle.
    std::shared_ptr<Property> getProperty(const std::string& name) const;
    /// The property of that name if its `acceptsSetParameters` answers true, else an empty handle.
    std::shared_ptr<Property> getProperty(const std::string& name,
                                          std::shared_ptr<ParametersCollection> parameters) const;
    /// getProperty(name) on `table`, remembered.
    [[nodiscard]] static NameLookup lookUp(std::shared_ptr<const Properties> table,
                                           const std::string& name);
    /// Whether `lookup` was made on this table and its entries have not changed since.
    [[nodiscard]] bool isCurrent(const NameLookup& lookup) const noexcept {
        return lookup.table.get() == this && lookup.changes == changes_;
    }
    /// The names in ascending byte order.
    std::vector<std::string> getPropertyNames() const;
    /// The number of properties.
    int size() const;

private:
    std::map<std::string, std::shared_ptr<Property>> properties_;
    /// Counts the changes of the entries, for NameLookup.
    std::uint64_t changes_ = 0;
};

}  // namespace PlexaUnified
