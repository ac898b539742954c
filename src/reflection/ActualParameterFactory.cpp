// The process-wide registry of parameter factories for plug-in types.
#include "reflection/ActualParameterFactory.h"

#include <utility>

#include "reflection/FormalParameter.h"
#include "reflection/internal/FactoryMapLookup.h"

namespace PlexaUnified {

// Stores plug-in factories in nine maps and answers a request for a parameter by running the
// factory filed under the type's name. An Add method writes one map and the Get method of the same
// kind reads that same map, so the pair must name the same one. The maps are the only state that
// calls share. A name has to be registered before its first lookup, because a lookup sees just
// what its map holds at that moment.
std::map<std::string, ActualParameterFactory::ValueFactory>
    ActualParameterFactory::factoryMethodMapForEnums;
std::map<std::string, ActualParameterFactory::ValueFactory>
    ActualParameterFactory::factoryMethodMapForListOfEnums;
std::map<std::string, ActualParameterFactory::ValueFactory>
    ActualParameterFactory::factoryMethodMapForStructs;
std::map<std::string, ActualParameterFactory::ValueFactory>
    ActualParameterFactory::factoryMethodMapForListOfStructs;
std::map<std::string, ActualParameterFactory::ObjectFactory>
    ActualParameterFactory::factoryMethodMapForUnifiedBusinessObjects;
std::map<std::string, ActualParameterFactory::ObjectFactory>
    ActualParameterFactory::factoryMethodMapForListOfUnifiedBusinessObjects;
std::map<std::string, ActualParameterFactory::CallbackFactory>
    ActualParameterFactory::factoryMethodMapForCallbacks;
std::map<std::string, ActualParameterFactory::CallbackFactory>
    ActualParameterFactory::factoryMethodMapForListOfCallbacks;
// Factories in this map take no arguments, since a null object has no value text to parse and no
// handle to resolve it against.
std::map<std::string, ActualParameterFactory::NullFactory>
    ActualParameterFactory::factoryMethodMapForNullUnifiedBusinessObjects;

// The stored std::function owns whatever the factory captured, so those captures live until the
// name is registered again or the map is destroyed.
void ActualParameterFactory::AddActualParameterFactoryMethodForEnum(std::string name,
                                                                    ValueFactory factory) {
    // Indexing creates the entry if the name is new, and the assignment then fills or overwrites
    // it. With insert or emplace, a second registration would leave the old factory in place.
    factoryMethodMapForEnums[std::move(name)] = std::move(factory);
}

void ActualParameterFactory::AddActualParameterFactoryMethodForListOfEnum(std::string name,
                                                                          ValueFactory factory) {
    // Filing "Presence" here leaves the "Presence" entry of the single-value map untouched, so a
    // type that arrives both ways needs both registrations.
    factoryMethodMapForListOfEnums[std::move(name)] = std::move(factory);
}

void ActualParameterFactory::AddActualParameterFactoryMethodForStruct(std::string name,
                                                                      ValueFactory factory) {
    // The enum maps hold the same ValueFactory type, so the compiler would accept the wrong map
    // here; keep this in step with GetActualParameterForStruct.
    factoryMethodMapForStructs[std::move(name)] = std::move(factory);
}

void ActualParameterFactory::AddActualParameterFactoryMethodForListOfStruct(std::string name,
                                                                            ValueFactory factory) {
    factoryMethodMapForListOfStructs[std::move(name)] = std::move(factory);
}

void ActualParameterFactory::AddActualParameterFactoryMethodForUnifiedBusinessObject(
    std::string name, ObjectFactory factory) {
    // An empty function is stored like any other: it overwrites the entry but does not remove the
    // name from the map.
    factoryMethodMapForUnifiedBusinessObjects[std::move(name)] = std::move(factory);
}

void ActualParameterFactory::AddActualParameterFactoryMethodForListOfUnifiedBusinessObject(
    std::string name, ObjectFactory factory) {
    factoryMethodMapForListOfUnifiedBusinessObjects[std::move(name)] = std::move(factory);
}

void ActualParameterFactory::AddActualParameterFactoryMethodForCallback(std::string name,
                                                                        CallbackFactory factory) {
    factoryMethodMapForCallbacks[std::move(name)] = std::move(factory);
}

void ActualParameterFactory::AddActualParameterFactoryMethodForListOfCallback(
    std::string name, CallbackFactory factory) {
    factoryMethodMapForListOfCallbacks[std::move(name)] = std::move(factory);
}

void ActualParameterFactory::AddActualParameterFactoryMethodForNullUnifiedBusinessObject(
    std::string name, NullFactory factory) {
    // Independent of the ordinary object map: a type that may also arrive as null must be
    // registered in both.
    factoryMethodMapForNullUnifiedBusinessObjects[std::move(name)] = std::move(factory);
}

std::shared_ptr<FormalParameter> ActualParameterFactory::GetActualParameterForEnum(
    std::string typeName, std::string value) {
    // The name serves only as the search key, while the value is moved because nothing here needs
    // it afterwards. For "Presence" and "Away", the factory filed under "Presence" is given
    // "Away".
    return detail::callRegisteredFactory(factoryMethodMapForEnums, typeName, std::move(value));
}

std::shared_ptr<FormalParameter> ActualParameterFactory::GetActualParameterForListOfEnum(
    std::string typeName, std::string value) {
    return detail::callRegisteredFactory(factoryMethodMapForListOfEnums, typeName,
                                         std::move(value));
}

std::shared_ptr<FormalParameter> ActualParameterFactory::GetActualParameterForStruct(
    std::string typeName, std::string value) {
    return detail::callRegisteredFactory(factoryMethodMapForStructs, typeName, std::move(value));
}

std::shared_ptr<FormalParameter> ActualParameterFactory::GetActualParameterForListOfStruct(
    std::string typeName, std::string value) {
    return detail::callRegisteredFactory(factoryMethodMapForListOfStructs, typeName,
                                         std::move(value));
}

// The handle shares the caller's map of objects instead of duplicating its contents. It is not
// checked here, so a factory must be ready for an empty one.
std::shared_ptr<FormalParameter> ActualParameterFactory::GetActualParameterForUnifiedBusinessObject(
    std::string typeName, std::string value, ObjectMap objects) {
    return detail::callRegisteredFactory(factoryMethodMapForUnifiedBusinessObjects, typeName,
                                         std::move(value), std::move(objects));
}

std::shared_ptr<FormalParameter>
ActualParameterFactory::GetActualParameterForListOfUnifiedBusinessObject(std::string typeName,
                                                                         std::string value,
                                                                         ObjectMap objects) {
    return detail::callRegisteredFactory(factoryMethodMapForListOfUnifiedBusinessObjects, typeName,
                                         std::move(value), std::move(objects));
}

std::shared_ptr<FormalParameter> ActualParameterFactory::GetActualParameterForCallback(
    std::string typeName, std::string value, CallbackMap callbacks) {
    // The text is passed on unparsed; relating it to an entry in the callbacks map is left to the
    // factory.
    return detail::callRegisteredFactory(factoryMethodMapForCallbacks, typeName, std::move(value),
                                         std::move(callbacks));
}

std::shared_ptr<FormalParameter> ActualParameterFactory::GetActualParameterForListOfCallback(
    std::string typeName, std::string value, CallbackMap callbacks) {
    return detail::callRegisteredFactory(factoryMethodMapForListOfCallbacks, typeName,
                                         std::move(value), std::move(callbacks));
}

// An empty handle from here means no parameter was made, even if the type has an ordinary object
// factory, because there is no fallback to that map.
std::shared_ptr<FormalParameter>
ActualParameterFactory::GetActualParameterForNullUnifiedBusinessObject(std::string typeName) {
    return detail::callRegisteredFactory(factoryMethodMapForNullUnifiedBusinessObjects, typeName);
}

}  // namespace PlexaUnified
