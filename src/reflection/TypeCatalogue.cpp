// The type catalogue: the built-in table, classification of type names and structure layouts.
#include "reflection/TypeCatalogue.h"

#include <algorithm>
#include <array>

#include "foundation/SecureString.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/BuiltinValueType.h"
#include "reflection/FromStringConversions.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/ToFormalParameterConversions.h"

namespace PlexaUnified {

namespace {

namespace from = ReflectionTypeConversion::FromStringConversions;

// Classifies reflected type names by checking a constant table of built-ins first, then the
// registry maps of the two factories and a local map of structure layouts. describe() is the
// centre: knownTypes() gathers names and runs them through it, so both give the same answer for a
// name. Parameter making and value rendering are handed on to the conversion functions. The layout
// map is the only state here that changes, and it has no lock.
constexpr std::string_view kListPrefix = "list(";

template <class T>
std::shared_ptr<FormalParameter> makeValueOf(const std::string& type, const std::string& name,
                                             const std::string& value) {
    return std::make_shared<ActualParameter<T>>(type, name, BuiltinValueType<T>::fromText(value));
}

// The separator belongs to the element type, so with T = int the text "1;2;3" is split at ";" into
// three pieces, and fromText converts each one. The parameter holds the vector through a shared
// handle, not by value.
template <class T>
std::shared_ptr<FormalParameter> makeListOf(const std::string& type, const std::string& name,
                                            const std::string& value) {
    auto list = from::parameterTypeStringAsList<T>(
        value, std::string(1, BuiltinValueType<T>::separator), &BuiltinValueType<T>::fromText);
    return std::make_shared<ActualParameter<std::shared_ptr<std::vector<T>>>>(type, name,
                                                                              std::move(list));
}

// The unnamed argument serves only to deduce T... from the list type. The expansion writes one
// entry per listed type in list order, so that order is also the order of builtins() and of the
// scan in findBuiltin().
template <class... T>
constexpr std::array<BuiltinType, sizeof...(T)> tableOf(BuiltinTypeList<T...>) {
    return {{BuiltinType{BuiltinValueType<T>::name, BuiltinValueType<T>::alias,
                         BuiltinValueType<T>::separator, &makeValueOf<T>, &makeListOf<T>}...}};
}

// The built-in value types, in the order parameter parsing tests them.
constexpr auto kBuiltins = tableOf(BuiltinValueTypes{});

// A function-local static is built on the first call, so a layout recorded during static
// initialization of another source file still finds the map ready.
std::map<std::string, std::shared_ptr<const StructureLayout>, std::less<>>& layouts() {
    static std::map<std::string, std::shared_ptr<const StructureLayout>, std::less<>> map;
    return map;
}

template <class Map>
bool has(const Map& map, const std::string& name) {
    return map.find(name) != map.end();
}

}  // namespace

// Reads the registries' maps directly: no factory is called.
struct TypeCatalogueRegistryView {
    static bool isEnumeration(const std::string& name) {
        return has(ActualParameterFactory::factoryMethodMapForEnums, name) ||
               has(ReflectorFactory::factoryMethodMapForEnums, name);
    }
    // A recorded layout is enough to make a name a structure, even with no factory in either
    // registry.
    static bool isStructure(const std::string& name) {
        return has(ActualParameterFactory::factoryMethodMapForStructs, name) ||
               has(ReflectorFactory::factoryMethodMapForStructs, name) || has(layouts(), name);
    }
    // Any one registration suffices; a name that has only a null-object factory still counts as a
    // business object.
    static bool isBusinessObject(const std::string& name) {
        return has(ReflectorFactory::factoryMethodMap, name) ||
               has(ActualParameterFactory::factoryMethodMapForUnifiedBusinessObjects, name) ||
               has(ActualParameterFactory::factoryMethodMapForNullUnifiedBusinessObjects, name);
    }
    static bool isCallback(const std::string& name) {
        return has(ReflectorFactory::factoryMethodMapForCallbacks, name) ||
               has(ActualParameterFactory::factoryMethodMapForCallbacks, name);
    }
    // The kind of a "list(" element, in the order parameter parsing asks the list registries,
    // then by the element's own kind.
    static TypeKind listKindOf(const std::string& element) {
        // The list registries outrank the element's own kind: an element that has a
        // list-of-callbacks factory and is itself an enumeration gives CallbackList.
        if (has(ActualParameterFactory::factoryMethodMapForListOfUnifiedBusinessObjects, element))
            return TypeKind::BusinessObjectList;
        if (has(ActualParameterFactory::factoryMethodMapForListOfCallbacks, element))
            return TypeKind::CallbackList;
        if (has(ActualParameterFactory::factoryMethodMapForListOfEnums, element))
            return TypeKind::EnumerationList;
        if (has(ActualParameterFactory::factoryMethodMapForListOfStructs, element))
            return TypeKind::StructureList;
        // No list factory knows the element, so its own registration decides. An enumeration
        // registered only as a single value still makes its list an EnumerationList.
        if (isEnumeration(element))
            return TypeKind::EnumerationList;
        if (isStructure(element))
            return TypeKind::StructureList;
        if (isBusinessObject(element))
            return TypeKind::BusinessObjectList;
        if (isCallback(element))
            return TypeKind::CallbackList;
        return TypeKind::Unknown;
    }
    template <class Map>
    static void addKeys(const Map& map, std::vector<std::string>& names) {
        for (const auto& entry : map)
            names.push_back(entry.first);
    }
    static std::vector<std::string> pluginNames() {
        std::vector<std::string> names;
        addKeys(ActualParameterFactory::factoryMethodMapForEnums, names);
        addKeys(ReflectorFactory::factoryMethodMapForEnums, names);
        addKeys(ActualParameterFactory::factoryMethodMapForStructs, names);
        addKeys(ReflectorFactory::factoryMethodMapForStructs, names);
        addKeys(layouts(), names);
        addKeys(ReflectorFactory::factoryMethodMap, names);
        addKeys(ActualParameterFactory::factoryMethodMapForUnifiedBusinessObjects, names);
        addKeys(ReflectorFactory::factoryMethodMapForCallbacks, names);
        addKeys(ActualParameterFactory::factoryMethodMapForCallbacks, names);
        // Sorting must come first, because std::unique removes only neighbouring duplicates and a
        // name registered with both factories was collected twice.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }
};

TypeDescription TypeCatalogue::describe(const std::string& typeName) {
    using View = TypeCatalogueRegistryView;
    TypeDescription type;
    type.name = typeName;
    if ((type.builtin = findBuiltin(typeName)) != nullptr) {
        type.kind = TypeKind::BuiltinValue;
        return type;
    }
    if (View::isEnumeration(typeName)) {
        type.kind = TypeKind::Enumeration;
        return type;
    }
    if (View::isStructure(typeName)) {
        type.kind = TypeKind::Structure;
        // The layout stays empty for a structure known only through its factories.
        type.layout = structureLayout(typeName);
        return type;
    }
    // "object" and "null" are fixed words that need no registration, but an enumeration or
    // structure registered under either name has already matched above.
    if (typeName == "object" || typeName == "null" || View::isBusinessObject(typeName)) {
        type.kind = TypeKind::BusinessObject;
        return type;
    }
    if (typeName == "callback" || View::isCallback(typeName)) {
        type.kind = TypeKind::Callback;
        return type;
    }
    // substr() shortens its count to the text available, so a name of fewer than five characters
    // just compares unequal.
    if (std::string_view(typeName).substr(0, kListPrefix.size()) == kListPrefix) {
        // The element sits between "list(" and the final character, dropped unchecked.
        const std::size_t rest = typeName.size() - kListPrefix.size();
        // For "list(int)" the size is 9 and rest is 4, so three characters from position 5 give
        // "int". For a bare "list(" rest is 0, and the test keeps the unsigned rest - 1 from
        // wrapping to a huge count.
        type.elementName = typeName.substr(kListPrefix.size(), rest == 0 ? 0 : rest - 1);
        // Built-in elements need the real closing parenthesis: "list(int]" also has the element
        // "int" but goes on to the registries. The matched prefix guarantees a non-empty name, so
        // back() is valid.
        if (typeName.back() == ')' && rest > 0) {
            if ((type.builtin = findBuiltin(type.elementName)) != nullptr) {
                type.kind = TypeKind::BuiltinList;
                return type;
            }
        }
        // Nested lists arrive here too: "list(list(int))" has the element "list(int)", which is no
        // built-in name, so it stays Unknown unless a registry holds it.
        type.kind = View::listKindOf(type.elementName);
        if (type.kind == TypeKind::StructureList)
            type.layout = structureLayout(type.elementName);
        return type;
    }
    // Tested last, so a plug-in type registered as "void" keeps its registered kind.
    if (typeName == "VOID" || typeName == "void") {
        type.kind = TypeKind::Void;
        return type;
    }
    return type;
}

std::span<const BuiltinType> TypeCatalogue::builtins() noexcept {
    return kBuiltins;
}

// The pointer refers into the constant table, so descriptions may copy it freely and need not
// release it.
const BuiltinType* TypeCatalogue::findBuiltin(std::string_view typeName) noexcept {
    for (const BuiltinType& builtin : kBuiltins) {
        if (builtin.isNamed(typeName))
            return &builtin;
    }
    return nullptr;
}

std::vector<TypeDescription> TypeCatalogue::knownTypes() {
    std::vector<TypeDescription> types;
    for (const BuiltinType& builtin : kBuiltins) {
        for (std::string_view name : {builtin.name, builtin.alias}) {
            // An empty alias means the type has a single name. A type with two names adds four
            // entries, each name followed by its list form.
            if (name.empty())
                continue;
            const std::string text(name);
            types.push_back(describe(text));
            types.push_back(describe(std::string(kListPrefix) + text + ")"));
        }
    }
    for (const char* name : {"object", "null", "callback"})
        types.push_back(describe(name));
    for (const std::string& name : TypeCatalogueRegistryView::pluginNames()) {
        // A plug-in name equal to a built-in one would be described as the built-in, which is
        // already in the result.
        if (findBuiltin(name) == nullptr)
            types.push_back(describe(name));
    }
    return types;
}

std::shared_ptr<FormalParameter> TypeCatalogue::makeParameter(const std::string& type,
                                                              const std::string& name,
                                                              const std::string& value,
                                                              ObjectMap objects,
                                                              CallbackMap callbacks) {
    return ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings(
        type, name, value, std::move(objects), std::move(callbacks));
}

std::string TypeCatalogue::renderValue(std::shared_ptr<ReturnValue> value) {
    return ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString(
        std::move(value));
}

void TypeCatalogue::setStructureLayout(std::shared_ptr<const StructureLayout> layout) {
    if (!layout)
        return;
    const std::string name = layout->typeName;
    // Only the map's handle is replaced; a description made earlier still shares the old layout
    // and keeps it alive.
    layouts().insert_or_assign(name, std::move(layout));
}

// A name that was a structure only through its layout stops being one after this, and describe()
// then goes on to the later tests.
void TypeCatalogue::clearStructureLayout(const std::string& typeName) {
    auto& map = layouts();
    if (auto it = map.find(typeName); it != map.end())
        map.erase(it);
}

std::shared_ptr<const StructureLayout> TypeCatalogue::structureLayout(const std::string& typeName) {
    const auto& map = layouts();
    auto it = map.find(typeName);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace PlexaUnified
