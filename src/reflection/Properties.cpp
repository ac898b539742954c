// The property table of a reflector.
#include "reflection/Properties.h"

#include <utility>

#include "reflection/ParametersCollection.h"
#include "reflection/Property.h"

namespace PlexaUnified {

// Maps each property name to one property, the first added under it, and offers lookup by name
// alone or by name and set parameters.
Properties::Properties() = default;

Properties& Properties::operator=(const Properties& other) {
    if (this != &other) {
        properties_ = other.properties_;
        ++changes_;
    }
    return *this;
}

Properties::Properties(Properties&& other) noexcept
    : properties_(std::move(other.properties_)), changes_(other.changes_) {
    other.properties_.clear();  // a moved-from table is empty, and has changed
    ++other.changes_;
}

Properties& Properties::operator=(Properties&& other) noexcept {
    if (this != &other) {
        properties_ = std::move(other.properties_);
        other.properties_.clear();
        ++changes_;
        ++other.changes_;
    }
    return *this;
}

void Properties::addProperty(std::shared_ptr<Property> property) {
    std::string name = property->getPropertyName();
    if (properties_.try_emplace(std::move(name), std::move(property)).second) {
        ++changes_;
    }
}

Properties::NameLookup Properties::lookUp(std::shared_ptr<const Properties> table,
                                          const std::string& name) {
    NameLookup lookup;
    lookup.property = table->getProperty(name);
    lookup.changes = table->changes_;
    lookup.table = std::move(table);
    return lookup;
}

std::shared_ptr<Property> Properties::getProperty(const std::string& name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? std::shared_ptr<Property>() : it->second;
}

std::shared_ptr<Property> Properties::getProperty(
    const std::string& name, std::shared_ptr<ParametersCollection> parameters) const {
    auto it = properties_.find(name);
    // The order matters: the end test short-circuits, so an unknown name never dereferences the
    // iterator. Only a property that was found is asked about the parameters.
    if (it == properties_.end() || !it->second->acceptsSetParameters(std::move(parameters))) {
        return {};
    }
    return it->second;
}

std::vector<std::string> Properties::getPropertyNames() const {
    std::vector<std::string> names;
    names.reserve(properties_.size());
    for (const auto& entry : properties_) {
        names.push_back(entry.first);
    }
    return names;
}

int Properties::size() const {
    return static_cast<int>(properties_.size());
}

}  // namespace PlexaUnified
