// The method table of a reflector.
#include "reflection/Methods.h"

#include <utility>

#include "reflection/Method.h"
#include "reflection/ParametersCollection.h"

namespace PlexaUnified {

Methods::Methods() : methods_(std::make_shared<Table>()) {}

void Methods::addMethod(std::shared_ptr<Method> method) {
    std::string name = method->getMethodName();
    // A multimap inserts after every existing entry with an equal key: overloads keep their order.
    methods_->emplace(std::move(name), std::move(method));
}

std::shared_ptr<Method> Methods::getMethod(const std::string& name) const {
    // The first entry of an equal range is the earliest added overload.
    auto it = methods_->lower_bound(name);
    if (it == methods_->end() || it->first != name) {
        return {};
    }
    return it->second;
}

std::shared_ptr<Method> Methods::getMethod(const std::string& name,
                                           std::shared_ptr<ParametersCollection> parameters) const {
    // Walk the overloads from the first of the name on; an equality test ends the walk, which is
    // cheaper than searching for the end of the range first.
    for (auto it = methods_->lower_bound(name); it != methods_->end() && it->first == name; ++it) {
        const std::shared_ptr<Method>& method = it->second;
        // The key is the method's own name, fixed when it was added.
        if (method->acceptsParameters(parameters)) {
            return method;
        }
    }
    return {};
}

Methods::NameLookup Methods::lookUp(const std::string& name) const {
    NameLookup lookup;
    lookup.first = methods_->lower_bound(name);
    lookup.last = lookup.first;
    while (lookup.last != methods_->end() && lookup.last->first == name) {
        ++lookup.last;
    }
    lookup.size = methods_->size();
    lookup.table = methods_;
    return lookup;
}

Method* Methods::firstAccepting(const NameLookup& lookup,
                                const std::shared_ptr<ParametersCollection>& parameters) {
    for (auto it = lookup.first; it != lookup.last; ++it) {
        if (it->second->acceptsParameters(parameters)) {
            return it->second.get();
        }
    }
    return nullptr;
}

std::vector<std::string> Methods::getMethodNames() const {
    std::vector<std::string> names;
    names.reserve(methods_->size());
    for (const auto& entry : *methods_) {
        names.push_back(entry.first);
    }
    return names;
}

std::vector<std::shared_ptr<Method>> Methods::getMethods() const {
    std::vector<std::shared_ptr<Method>> methods;
    methods.reserve(methods_->size());
    for (const auto& entry : *methods_) {
        methods.push_back(entry.second);
    }
    return methods;
}

int Methods::size() const {
    return static_cast<int>(methods_->size());
}

}  // namespace PlexaUnified
