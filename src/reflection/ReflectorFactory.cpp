// The process-wide registry of reflector factories.
#include "reflection/ReflectorFactory.h"

#include <utility>

#include "framework/UnifiedBusinessObject.h"
#include "reflection/Reflector.h"
#include "reflection/UnifiedCallback.h"
#include "reflection/internal/FactoryMapLookup.h"

namespace PlexaUnified {

// Keeps four separate name-to-factory maps, one for each kind of reflected value, and makes
// reflectors by calling the factory found under a name. Plug-in code fills the maps through the
// Add functions before lookups begin. For objects and callbacks the key comes from the instance
// itself, while enumerations and structures are looked up by a type name that the caller passes.
// Because the maps are separate, one name can be registered as both an enumeration and a structure
// without either replacing the other.
std::map<std::string, ReflectorFactory::ObjectFactory> ReflectorFactory::factoryMethodMap;
std::map<std::string, ReflectorFactory::CallbackFactory>
    ReflectorFactory::factoryMethodMapForCallbacks;
std::map<std::string, ReflectorFactory::EnumFactory> ReflectorFactory::factoryMethodMapForEnums;
std::map<std::string, ReflectorFactory::StructFactory> ReflectorFactory::factoryMethodMapForStructs;

void ReflectorFactory::AddReflectorFactoryMethod(std::string name, ObjectFactory factory) {
    // Assignment through operator[] is what makes a repeated name replace the earlier factory;
    // insert or emplace would keep the first one.
    factoryMethodMap[std::move(name)] = std::move(factory);
}

void ReflectorFactory::AddReflectorFactoryMethodForCallback(std::string name,
                                                            CallbackFactory factory) {
    factoryMethodMapForCallbacks[std::move(name)] = std::move(factory);
}

void ReflectorFactory::AddReflectorFactoryMethodForEnum(std::string name, EnumFactory factory) {
    factoryMethodMapForEnums[std::move(name)] = std::move(factory);
}

void ReflectorFactory::AddReflectorFactoryMethodForStruct(std::string name, StructFactory factory) {
    factoryMethodMapForStructs[std::move(name)] = std::move(factory);
}

std::shared_ptr<Reflector> ReflectorFactory::GetReflector(
    std::shared_ptr<UnifiedBusinessObject> object) {
    if (!object) {
        return {};
    }
    // The name is copied out first because the handle is given up as an rvalue in the call below.
    const std::string name = object->getInterfaceName();
    return detail::callRegisteredFactory(factoryMethodMap, name, std::move(object));
}

std::shared_ptr<Reflector> ReflectorFactory::GetReflectorForCallback(
    std::shared_ptr<UnifiedCallback> callback) {
    if (!callback) {
        return {};
    }
    const std::string name = callback->getInterfaceName();
    return detail::callRegisteredFactory(factoryMethodMapForCallbacks, name, std::move(callback));
}

std::shared_ptr<Reflector> ReflectorFactory::GetReflectorForEnum(std::string typeName,
                                                                 std::string value) {
    return detail::callRegisteredFactory(factoryMethodMapForEnums, typeName, std::move(value));
}

std::shared_ptr<Reflector> ReflectorFactory::GetReflectorForStruct(std::string typeName,
                                                                   std::shared_ptr<void> data) {
    // Empty `data` is not filtered here but reaches the factory; the one StructureBuilder
    // registers answers it with an empty handle. That factory also casts the untyped pointer
    // straight to its own structure, so `data` must point to the type registered under `typeName`.
    return detail::callRegisteredFactory(factoryMethodMapForStructs, typeName, std::move(data));
}

bool ReflectorFactory::HasReflectorFactoryMethod(const std::string& name) {
    // Tests the key alone, so a name registered with an empty std::function still counts as
    // present.
    return factoryMethodMap.count(name) != 0;
}

bool ReflectorFactory::HasReflectorFactoryMethodForCallback(const std::string& name) {
    return factoryMethodMapForCallbacks.count(name) != 0;
}

bool ReflectorFactory::HasReflectorFactoryMethodForEnum(const std::string& name) {
    return factoryMethodMapForEnums.count(name) != 0;
}

bool ReflectorFactory::HasReflectorFactoryMethodForStruct(const std::string& name) {
    return factoryMethodMapForStructs.count(name) != 0;
}

}  // namespace PlexaUnified
