// ReflectionCallbackFactory: registration and lookup of callback factories.
#include "interpreter/ReflectionCallbackFactory.h"

#include <utility>

#include "interpreter/ReflectionCallback.h"

namespace PlexaUnified {

// Keeps one static map from names to callback makers, written by registration and read by lookup,
// so a name yields an object only after it has been registered.
std::map<std::string, ReflectionCallbackFactory::FactoryMethod>
    ReflectionCallbackFactory::factoryMethodMap;

void ReflectionCallbackFactory::AddCallbackFactoryMethodForCallback(std::string name,
                                                                    FactoryMethod factory) {
    factoryMethodMap[std::move(name)] = std::move(factory);
}

std::shared_ptr<ReflectionCallback> ReflectionCallbackFactory::GetReflectionCallback(
    std::string name) {
    auto found = factoryMethodMap.find(name);
    if (found == factoryMethodMap.end()) {
        return nullptr;
    }
    // The map entry holds its own key, so `name` is no longer needed for the lookup and can be
    // moved into the factory.
    return found->second(std::move(name));
}

}  // namespace PlexaUnified
