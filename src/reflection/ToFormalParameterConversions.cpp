// Making a typed reflected-call parameter from a type name, a parameter name and a value text.
#include "reflection/ToFormalParameterConversions.h"

#include <exception>
#include <string_view>
#include <utility>

#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/BuiltinType.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/TypeCatalogue.h"
#include "reflection/UnifiedCallback.h"

namespace PlexaUnified::ReflectionTypeConversion::ToFormalParameterConversions {

namespace {

using ObjectMap = std::shared_ptr<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>;
using CallbackMap = std::shared_ptr<std::map<std::string, std::shared_ptr<UnifiedCallback>>>;

// Serves both to recognise a list type and, through its length of 5, to cut the element name out
// of it.
constexpr std::string_view kListPrefix = "list(";

// Rows of the built-in scalar types (the catalogue's table, in its order); empty when `type`
// names none of them.
std::shared_ptr<FormalParameter> scalarParameter(const std::string& type, const std::string& name,
                                                 const std::string& value) {
    if (const BuiltinType* builtin = TypeCatalogue::findBuiltin(type)) {
        return builtin->makeValue(type, name, value);
    }
    return {};
}

// Rows of the built-in list types: "list(" and a built-in name and ")"; empty when `type` names
// none of them.
std::shared_ptr<FormalParameter> builtInListParameter(const std::string& type,
                                                      const std::string& name,
                                                      const std::string& value) {
    const std::string_view text(type);
    if (text.size() <= kListPrefix.size() + 1 ||
        text.substr(0, kListPrefix.size()) != kListPrefix || text.back() != ')') {
        return {};
    }
    const std::string_view element = text.substr(kListPrefix.size(), text.size() - 6);
    if (const BuiltinType* builtin = TypeCatalogue::findBuiltin(element)) {
        return builtin->makeList(type, name, value);
    }
    return {};
}

// Shared path for "object" and "callback": finds the handle under `key`, has `lookup` make its
// reflector, and asks that reflector for the parameter. A missing map, key or reflector each ends
// in an empty handle.
template <typename Map, typename Lookup>
std::shared_ptr<FormalParameter> throughReflector(const Map& map, const std::string& key,
                                                  Lookup lookup) {
    if (!map) {
        return {};
    }
    // Uses find because operator[] would insert an empty handle into a map the caller shares.
    auto it = map->find(key);
    if (it == map->end()) {
        return {};
    }
    // The stored handle may itself be empty; both lookups passed in by `convert` answer that with
    // an empty reflector, which is tested next.
    std::shared_ptr<Reflector> reflector = lookup(it->second);
    if (!reflector) {
        return {};
    }
    return reflector->toFormalParameter();
}

// One attempt of the plug-in list lookups: its exception only ends this attempt.
template <typename Attempt>
std::shared_ptr<FormalParameter> attempt(Attempt&& run) {
    // Without this catch, an exception from one factory kind would reach the outer handler and the
    // remaining kinds would never be asked.
    try {
        return run();
    } catch (...) {
        return {};
    }
}

// Expects `type` to begin with "list(", which `convert` has checked; a shorter text would make the
// size subtraction below wrap around. Tries objects, callbacks, enumerations and structures in
// that order, so an element name registered for two kinds goes to the earlier one if that yields a
// parameter.
std::shared_ptr<FormalParameter> pluginListParameter(const std::string& type,
                                                     const std::string& value,
                                                     const ObjectMap& objects,
                                                     const CallbackMap& callbacks) {
    // The element name sits between "list(" and the final character, which is dropped unchecked.
    const std::size_t rest = type.size() - kListPrefix.size();
    // For "list(ContactCard)" the size is 17, so `rest` is 12 and 11 characters are taken, giving
    // "ContactCard". "list(Foo" gives "Fo", since the last character goes whatever it is. A bare
    // "list(" gives an empty element name, which is still offered to the factories.
    const std::string element = type.substr(kListPrefix.size(), rest == 0 ? 0 : rest - 1);

    std::shared_ptr<FormalParameter> parameter;
    // Without a map there is nothing to resolve the listed names against, so this kind is skipped
    // and the search goes on.
    if (objects) {
        parameter = attempt([&] {
            return ActualParameterFactory::GetActualParameterForListOfUnifiedBusinessObject(
                element, value, objects);
        });
        if (parameter)
            return parameter;
    }
    if (callbacks) {
        parameter = attempt([&] {
            return ActualParameterFactory::GetActualParameterForListOfCallback(element, value,
                                                                               callbacks);
        });
        if (parameter)
            return parameter;
    }
    parameter = attempt(
        [&] { return ActualParameterFactory::GetActualParameterForListOfEnum(element, value); });
    if (parameter)
        return parameter;
    // Last kind in the order, so its result is final, empty or not.
    return attempt(
        [&] { return ActualParameterFactory::GetActualParameterForListOfStruct(element, value); });
}

// Picks the conversion by type name, and the order of the tests decides which one wins. An empty
// result from the scalar, enumeration, structure or built-in list step means "not mine" and lets
// the search continue, whereas "object", "null", "callback" and the plug-in lists return their
// result even when it is empty.
std::shared_ptr<FormalParameter> convert(const std::string& type, const std::string& name,
                                         const std::string& value, const ObjectMap& objects,
                                         const CallbackMap& callbacks) {
    // Scalars come first, so a plug-in enumeration registered as "int" is never consulted here.
    if (auto parameter = scalarParameter(type, name, value)) {
        return parameter;
    }
    // Plug-in names are tried before the keywords below, so an enumeration registered as "object"
    // would take over that word whenever its factory yields a parameter. Unlike the plug-in list
    // lookups, these two calls are not wrapped in `attempt`: an exception from the enumeration
    // factory ends the whole conversion before structures are tried.
    if (auto parameter = ActualParameterFactory::GetActualParameterForEnum(type, value)) {
        return parameter;
    }
    if (auto parameter = ActualParameterFactory::GetActualParameterForStruct(type, value)) {
        return parameter;
    }
    if (type == "object") {
        return throughReflector(objects, value,
                                [](const std::shared_ptr<UnifiedBusinessObject>& object) {
                                    return ReflectorFactory::GetReflector(object);
                                });
    }
    if (type == "null") {
        // Here `value` carries the name of a business-object type, not a key into `objects`.
        return ActualParameterFactory::GetActualParameterForNullUnifiedBusinessObject(value);
    }
    if (type == "callback") {
        return throughReflector(callbacks, value,
                                [](const std::shared_ptr<UnifiedCallback>& callback) {
                                    return ReflectorFactory::GetReflectorForCallback(callback);
                                });
    }
    // Must precede the prefix test, which "list(int)" would also pass and so be sent to the
    // plug-in factories.
    if (auto parameter = builtInListParameter(type, name, value)) {
        return parameter;
    }
    // substr on the view clamps its length, so a type shorter than the prefix, such as "Foo",
    // simply compares unequal.
    if (std::string_view(type).substr(0, kListPrefix.size()) == kListPrefix) {
        return pluginListParameter(type, value, objects, callbacks);
    }
    return {};
}

}  // namespace

std::shared_ptr<FormalParameter> GetFormalParameterFromStrings(std::string type, std::string name,
                                                               std::string value, ObjectMap objects,
                                                               CallbackMap callbacks) {
    try {
        // The handles taken by value keep both maps alive until the conversion ends, while the
        // inner functions work on references.
        return convert(type, name, value, objects, callbacks);
    } catch (...) {
        // Every failure, a rejected value text or an exception from plug-in code, is an empty
        // handle; the caller decides how to report it.
        return {};
    }
}

}  // namespace PlexaUnified::ReflectionTypeConversion::ToFormalParameterConversions
