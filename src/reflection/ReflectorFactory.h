/// @file
/// The process-wide registry of reflector factories.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

class Reflector;
class UnifiedBusinessObject;
class UnifiedCallback;

/// Makes the `Reflector` of a business object, a callback, an enumeration value or a structure
/// from factory functions that plug-ins register, keyed by type or interface name (compared byte
/// for byte, letter case included).
///
/// ```
///  ReflectorFactory::AddReflectorFactoryMethod("Contact",
///      [](std::shared_ptr<UnifiedBusinessObject> o) { return
///      std::make_shared<ContactReflector>(o); });
///  auto reflector = ReflectorFactory::GetReflector(contact);  // by contact->getInterfaceName()
/// ```
///
/// Registration replaces any earlier factory of that name (the last registration wins). A lookup
/// under a name never registered gives an empty handle and calls nothing; a factory's own result,
/// an empty handle included, is returned unchanged and its exceptions pass to the caller. Nothing
/// here logs. The maps exist, empty, for the whole time the library is loaded; all members are
/// static, so instances carry nothing.
///
/// Thread-safety: no lock. Finish every registration before lookups run on other threads;
/// lookups only read and may then run on any thread.
class PLEXA_EXPORT ReflectorFactory {
public:
    /// Makes the reflector of a business object, of a callback, of an enumeration value given as
    /// text, or of a structure value given by address.
    ///@{
    using ObjectFactory =
        std::function<std::shared_ptr<Reflector>(std::shared_ptr<UnifiedBusinessObject>)>;
    using CallbackFactory =
        std::function<std::shared_ptr<Reflector>(std::shared_ptr<UnifiedCallback>)>;
    using EnumFactory = std::function<std::shared_ptr<Reflector>(std::string)>;
    using StructFactory = std::function<std::shared_ptr<Reflector>(std::shared_ptr<void>)>;
    ///@}

    ReflectorFactory() = default;
    /// Copyable.
    ///@{
    ReflectorFactory(const ReflectorFactory&) = default;
    ReflectorFactory& operator=(const ReflectorFactory&) = default;
    ///@}

    /// Registers the reflector factory of the business objects whose interface name is `name`.
    static void AddReflectorFactoryMethod(std::string name, ObjectFactory factory);
    /// Registers the reflector factory of the callbacks whose interface name is `name`.
    static void AddReflectorFactoryMethodForCallback(std::string name, CallbackFactory factory);
    /// Registers the reflector factory of the enumeration type `name`.
    static void AddReflectorFactoryMethodForEnum(std::string name, EnumFactory factory);
    /// Registers the reflector factory of the structure type `name`.
    static void AddReflectorFactoryMethodForStruct(std::string name, StructFactory factory);

    /// The reflector made for `object` by the factory of its `getInterfaceName()`; an empty handle
    /// for an empty `object` or an unregistered name.
    static std::shared_ptr<Reflector> GetReflector(std::shared_ptr<UnifiedBusinessObject> object);
    /// The reflector made for `callback` by the factory of its `getInterfaceName()`; an empty
    /// handle for an empty `callback` or an unregistered name.
    static std::shared_ptr<Reflector> GetReflectorForCallback(
        std::shared_ptr<UnifiedCallback> callback);
    /// The reflector of enumeration `typeName` made from `value`, or an empty handle.
    static std::shared_ptr<Reflector> GetReflectorForEnum(std::string typeName, std::string value);
    /// The reflector of structure `typeName` made from `data`, or an empty handle.
    static std::shared_ptr<Reflector> GetReflectorForStruct(std::string typeName,
                                                            std::shared_ptr<void> data);

    /// Whether a factory is registered under exactly `name` in the map of that kind (business
    /// objects, callbacks, enumerations, structures). Calls nothing; lets a host such as the
    /// D-Bus bridge tell what kind of value a plug-in type name stands for.
    ///@{
    static bool HasReflectorFactoryMethod(const std::string& name);
    static bool HasReflectorFactoryMethodForCallback(const std::string& name);
    static bool HasReflectorFactoryMethodForEnum(const std::string& name);
    static bool HasReflectorFactoryMethodForStruct(const std::string& name);
    ///@}

private:
    /// The type catalogue reads the keys (never the factories) to classify type names.
    friend struct TypeCatalogueRegistryView;

    static std::map<std::string, ObjectFactory> factoryMethodMap;
    static std::map<std::string, CallbackFactory> factoryMethodMapForCallbacks;
    static std::map<std::string, EnumFactory> factoryMethodMapForEnums;
    static std::map<std::string, StructFactory> factoryMethodMapForStructs;
};

}  // namespace PlexaUnified
