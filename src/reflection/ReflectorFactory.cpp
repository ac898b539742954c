// The process-wide registry of reflector factories.
#include "reflection/ReflectorFactory.h"

#include <utility>

#include "framework/UnifiedBusinessObject.h"
#include "reflection/Reflector.h"
#include "reflection/UnifiedCallback.h"

namespace PlexaUnified {

std::map<std::string, ReflectorFactory::ObjectFactory> ReflectorFactory::factoryMethodMap;
std::map<std::string, ReflectorFactory::CallbackFactory>
    ReflectorFactory::factoryMethodMapForCallbacks;
std::map<std::string, ReflectorFactory::EnumFactory> ReflectorFactory::factoryMethodMapForEnums;
std::map<std::string, ReflectorFactory::StructFactory> ReflectorFactory::factoryMethodMapForStructs;

namespace {

template <typename Factory, typename... Args>
std::shared_ptr<Reflector> lookUp(const std::map<std::string, Factory>& map,
                                  const std::string& name, Args&&... args) {
    auto it = map.find(name);
    if (it == map.end()) {
        return {};
    }
    return it->second(std::forward<Args>(args)...);
}

}  // namespace

void ReflectorFactory::AddReflectorFactoryMethod(std::string name, ObjectFactory factory) {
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
    const std::string name = object->getInterfaceName();
    return lookUp(factoryMethodMap, name, std::move(object));
}

std::shared_ptr<Reflector> ReflectorFactory::GetReflectorForCallback(
    std::shared_ptr<UnifiedCallback> callback) {
    if (!callback) {
        return {};
    }
    const std::string name = callback->getInterfaceName();
    return lookUp(factoryMethodMapForCallbacks, name, std::move(callback));
}

std::shared_ptr<Reflector> ReflectorFactory::GetReflectorForEnum(std::string typeName,
                                                                 std::string value) {
    return lookUp(factoryMethodMapForEnums, typeName, std::move(value));
}

std::shared_ptr<Reflector> ReflectorFactory::GetReflectorForStruct(std::string typeName,
                                                                   std::shared_ptr<void> data) {
    return lookUp(factoryMethodMapForStructs, typeName, std::move(data));
}

}  // namespace PlexaUnified
