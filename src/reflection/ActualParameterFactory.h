/// @file
/// The process-wide registry of parameter factories for plug-in types.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

class FormalParameter;
class UnifiedBusinessObject;
class UnifiedCallback;

/// Makes the parameter object for a value of a plug-in type (enumeration, structure, business
/// object, callback, a list of one of these, or a null business object) from factory functions
/// that plug-ins register under the type name as a request writes it; the list maps are keyed by
/// the element type name. Names are compared byte for byte, letter case included.
///
/// ```
///  ActualParameterFactory::AddActualParameterFactoryMethodForEnum("Presence",
///      [](std::string value) { return makePresenceParameter(value); });
///  auto p = ActualParameterFactory::GetActualParameterForEnum("Presence", "Away");
/// ```
///
/// Registration replaces any earlier factory of that name (the last registration wins). A lookup
/// under a name never registered gives an empty handle and calls nothing; a factory's result, an
/// empty handle included, is returned unchanged and its exceptions pass to the caller. Nothing here
/// logs. The maps exist, empty, for the whole time the library is loaded; all members are static,
/// so instances carry nothing.
///
/// Thread-safety: no lock. Finish every registration before lookups run on other threads;
/// lookups only read and may then run on any thread.
class PLEXA_EXPORT ActualParameterFactory {
public:
    /// The remembered business objects by GUID, and the remembered callbacks by name, that lookups
    /// of object and callback parameters search.
    ///@{
    using ObjectMap =
        std::shared_ptr<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>;
    using CallbackMap = std::shared_ptr<std::map<std::string, std::shared_ptr<UnifiedCallback>>>;
    ///@}
    /// Makes a parameter from a value text; from a text and the objects (or callbacks) it may name;
    /// or the "null" object parameter.
    ///@{
    using ValueFactory = std::function<std::shared_ptr<FormalParameter>(std::string)>;
    using ObjectFactory = std::function<std::shared_ptr<FormalParameter>(std::string, ObjectMap)>;
    using CallbackFactory =
        std::function<std::shared_ptr<FormalParameter>(std::string, CallbackMap)>;
    using NullFactory = std::function<std::shared_ptr<FormalParameter>()>;
    ///@}

    ActualParameterFactory() = default;
    /// Copyable.
    ///@{
    ActualParameterFactory(const ActualParameterFactory&) = default;
    ActualParameterFactory& operator=(const ActualParameterFactory&) = default;
    ///@}

    /// Registers the factory of `name` for each kind of parameter: an enumeration, a list of one, a
    /// structure, a list of one, a business object, a list of them, a callback, a list of them, and
    /// the "null" object.
    ///@{
    static void AddActualParameterFactoryMethodForEnum(std::string name, ValueFactory factory);
    static void AddActualParameterFactoryMethodForListOfEnum(std::string name,
                                                             ValueFactory factory);
    static void AddActualParameterFactoryMethodForStruct(std::string name, ValueFactory factory);
    static void AddActualParameterFactoryMethodForListOfStruct(std::string name,
                                                               ValueFactory factory);
    static void AddActualParameterFactoryMethodForUnifiedBusinessObject(std::string name,
                                                                        ObjectFactory factory);
    static void AddActualParameterFactoryMethodForListOfUnifiedBusinessObject(
        std::string name, ObjectFactory factory);
    static void AddActualParameterFactoryMethodForCallback(std::string name,
                                                           CallbackFactory factory);
    static void AddActualParameterFactoryMethodForListOfCallback(std::string name,
                                                                 CallbackFactory factory);
    static void AddActualParameterFactoryMethodForNullUnifiedBusinessObject(std::string name,
                                                                            NullFactory factory);
    ///@}

    /// Each lookup finds `typeName` in its own map and calls the factory with the value text (and,
    /// for objects and callbacks, the map handle); an empty handle when the name is not registered.
    ///@{
    static std::shared_ptr<FormalParameter> GetActualParameterForEnum(std::string typeName,
                                                                      std::string value);
    static std::shared_ptr<FormalParameter> GetActualParameterForListOfEnum(std::string typeName,
                                                                            std::string value);
    static std::shared_ptr<FormalParameter> GetActualParameterForStruct(std::string typeName,
                                                                        std::string value);
    static std::shared_ptr<FormalParameter> GetActualParameterForListOfStruct(std::string typeName,
                                                                              std::string value);
    static std::shared_ptr<FormalParameter> GetActualParameterForUnifiedBusinessObject(
        std::string typeName, std::string value, ObjectMap objects);
    static std::shared_ptr<FormalParameter> GetActualParameterForListOfUnifiedBusinessObject(
        std::string typeName, std::string value, ObjectMap objects);
    static std::shared_ptr<FormalParameter> GetActualParameterForCallback(std::string typeName,
                                                                          std::string value,
                                                                          CallbackMap callbacks);
    static std::shared_ptr<FormalParameter> GetActualParameterForListOfCallback(
        std::string typeName, std::string value, CallbackMap callbacks);
    ///@}
    /// Calls the null-object factory of `typeName` without arguments.
    static std::shared_ptr<FormalParameter> GetActualParameterForNullUnifiedBusinessObject(
        std::string typeName);

private:
    /// The type catalogue reads the keys (never the factories) to classify type names.
    friend struct TypeCatalogueRegistryView;

    static std::map<std::string, ValueFactory> factoryMethodMapForEnums;
    static std::map<std::string, ValueFactory> factoryMethodMapForListOfEnums;
    static std::map<std::string, ValueFactory> factoryMethodMapForStructs;
    static std::map<std::string, ValueFactory> factoryMethodMapForListOfStructs;
    static std::map<std::string, ObjectFactory> factoryMethodMapForUnifiedBusinessObjects;
    static std::map<std::string, ObjectFactory> factoryMethodMapForListOfUnifiedBusinessObjects;
    static std::map<std::string, CallbackFactory> factoryMethodMapForCallbacks;
    static std::map<std::string, CallbackFactory> factoryMethodMapForListOfCallbacks;
    static std::map<std::string, NullFactory> factoryMethodMapForNullUnifiedBusinessObjects;
};

}  // namespace PlexaUnified
