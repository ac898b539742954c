/// @file
/// The method table of a reflector.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified {

class Method;
class ParametersCollection;

/// The methods of one reflected object, keyed by method name; several methods of one name are
/// overloads and keep the order in which they were added.
///
/// Names are compared byte for byte (letter case included). Copies share one table: a method added
/// through a copy is found through every copy.
///
/// ```
///  methods.addMethod(std::make_shared<AddMethod>(object));
///  auto m = methods.getMethod("add", parameters);  // the first overload that accepts them
///  if (m) result = m->invoke(parameters);
/// ```
///
/// Lookups never throw on their own account; an exception from a method's `acceptsParameters`
/// passes through. Thread-safety: not thread-safe; fill before sharing, then only read.
class PLEXA_EXPORT Methods {
public:
    /// The storage, shared by copies: methods by name, overloads of a name in order of adding.
    using Table = std::multimap<std::string, std::shared_ptr<Method>>;

    /// One name looked up once and remembered, for framework code that resolves the same name on
    /// the same table again (the interpreter's requests). It keeps the table alive, so a table
    /// freed and another made at the same address never passes for it; it is current while no
    /// method has been added to the table since (a table only grows). Immutable once made.
    struct NameLookup {
        std::shared_ptr<const Table> table;  ///< the table looked in, kept alive
        std::size_t size = 0;                ///< the table's size when the name was looked up
        Table::const_iterator first;         ///< the earliest added overload of the name
        Table::const_iterator last;  ///< one past the last overload; `first` when there is none
    };

    /// An empty table.
    Methods();

    /// Adds a method under its `getMethodName()`, after any overloads already present.
    void addMethod(std::shared_ptr<Method> method);
    /// The earliest added method of that name, or an empty handle.
    std::shared_ptr<Method> getMethod(const std::string& name) const;
    /// The first overload of that name, in order of adding, whose `acceptsParameters` answers
    /// true; an empty handle when there is none.
    std::shared_ptr<Method> getMethod(const std::string& name,
                                      std::shared_ptr<ParametersCollection> parameters) const;
    /// The overloads of `name` as they are now, remembered.
    [[nodiscard]] NameLookup lookUp(const std::string& name) const;
    /// Whether `lookup` was made on this table (or a copy sharing it) with no method added since.
    [[nodiscard]] bool isCurrent(const NameLookup& lookup) const noexcept {
        return lookup.table == methods_ && lookup.size == methods_->size();
    }
    /// As getMethod(name, parameters) for the name of a current `lookup`: the first of its
    /// overloads whose `acceptsParameters` answers true, asked in order of adding, or nullptr.
    /// No new handle: the method lives as long as the lookup (which keeps its table alive).
    [[nodiscard]] static Method* firstAccepting(
        const NameLookup& lookup, const std::shared_ptr<ParametersCollection>& parameters);
    /// One name per method in ascending byte order; an overloaded name occurs once per overload.
    std::vector<std::string> getMethodNames() const;
    /// Every method in the order of getMethodNames(), overloads of a name in the order of adding.
    /// For hosts that describe an object (the only way to reach overloads after the first).
    std::vector<std::shared_ptr<Method>> getMethods() const;
    /// The number of methods, overloads counted singly.
    int size() const;

private:
    std::shared_ptr<Table> methods_;
};

}  // namespace PlexaUnified
