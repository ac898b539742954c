/// @file
/// Registers a plug-in enumeration with reflection: its names, parameters and value reflector.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/PluginRegistration.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/BuiltProperty.h"
#include "reflection/CallShape.h"
#include "reflection/EnumerationValue.h"
#include "reflection/FormalParameter.h"
#include "reflection/Properties.h"
#include "reflection/ReflectedName.h"
#include "reflection/ReflectedType.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaUnified {

/// @cond PLEXA_BUILDER_INTERNALS
/// A property of every value of an enumeration, computed from the value.
template <class E>
struct EnumerationFact {
    PropertySignature signature;
    bool primitive = true;
    std::function<std::shared_ptr<ReturnValue>(E)> read;
};

/// The reflector of one enumeration value, as a request reaches it from a result: the properties
/// "name" (the text), "ordinal" (its position in declaration order, -1 for a text naming no
/// value) and the facts the plug-in added (VOID for a text naming no value).
template <class E>
class EnumerationReflector final : public Reflector {
public:
    EnumerationReflector(std::string typeName, std::string text,
                         const std::vector<EnumerationFact<E>>& facts)
        : typeName_(std::move(typeName)), text_(std::move(text)) {
        auto properties = Properties();
        properties->addProperty(std::make_shared<ConstantProperty>(
            PropertySignature{"name", "string", true, false}, true,
            std::make_shared<TypedReturnValue<std::string>>("string", text_)));
        properties->addProperty(std::make_shared<ConstantProperty>(
            PropertySignature{"ordinal", "int", true, false}, true,
            std::make_shared<TypedReturnValue<int>>("int", EnumerationTable<E>::ordinalOf(text_))));
        const auto value = EnumerationTable<E>::find(text_);
        for (const auto& fact : facts) {
            std::shared_ptr<ReturnValue> read =
                value ? fact.read(*value) : std::make_shared<VoidReturnValue>();
            properties->addProperty(std::make_shared<ConstantProperty>(
                fact.signature, fact.primitive, std::move(read)));
        }
    }

    /// The value as the parameter a method taking `E` receives.
    std::shared_ptr<FormalParameter> toFormalParameter() override {
        return std::make_shared<ActualParameter<EnumerationValue<E>>>(
            typeName_, "value", EnumerationValue<E>{text_, EnumerationTable<E>::find(text_)});
    }

private:
    std::string typeName_;
    std::string text_;
};
/// @endcond

/// Registers enumeration `E` (with a reflected name, see ReflectedName) under that name: the
/// names of its values, the parameter factories for "Name" and "list(Name)" (names separated by
/// ";"; every text makes a parameter, and members refuse the texts that name no value), and the
/// reflector of its values:
///
/// ```
///  PlexaUnified::enumeration<PresenceStatus>({{"Available", PresenceStatus::Available}, ...})
///      .property("online", [](PresenceStatus s) { return s != PresenceStatus::Offline; });
/// ```
///
/// Use while the plug-in registers its reflection; not thread-safe.
template <class E>
class EnumerationBuilder {
    static_assert(std::is_enum_v<E>,
                  "PlexaUnified reflection: enumeration<E>() takes an enumeration type; register "
                  "structures with structure<S>() and classes with reflect<T>()");
    static_assert(NamedReflectedType<E>,
                  "PlexaUnified reflection: enumeration<E>() needs the enumeration's reflected "
                  "name: write PLEXA_REFLECTED_NAME_HERE(E, \"Name\") after the enumeration, in "
                  "its namespace (or PLEXA_REFLECTED_NAME(E, \"Name\") at global scope)");

public:
    /// `values`: pairs of a name and a value, in declaration order.
    template <class Range>
    explicit EnumerationBuilder(const Range& values)
        : facts_(std::make_shared<std::vector<EnumerationFact<E>>>()) {
        std::vector<std::pair<std::string, E>> table;
        for (const auto& [name, value] : values)
            table.emplace_back(name, value);
        EnumerationTable<E>::set(std::move(table));
        registerFactories();
    }

    /// A read-only property of every value: `read` takes the value and answers a reflected type.
    template <class F>
    EnumerationBuilder& property(std::string name, F read) {
        using Value = std::remove_cvref_t<std::invoke_result_t<F, E>>;
        using Type = ReflectedType<Value>;
        facts_->push_back({PropertySignature{std::move(name), Type::text(), true, false},
                           Type::kPrimitive,
                           [read](E value) { return Type::result(read(value)); }});
        return *this;
    }

private:
    void registerFactories() {
        const std::string name(ReflectedName<E>::value);
        auto facts = facts_;
        PluginRegistration::perform([=] {
            ReflectorFactory::AddReflectorFactoryMethodForEnum(
                name, [name, facts](std::string text) -> std::shared_ptr<Reflector> {
                    return std::make_shared<EnumerationReflector<E>>(name, std::move(text), *facts);
                });
        });
        PluginRegistration::perform([=] {
            ActualParameterFactory::AddActualParameterFactoryMethodForEnum(
                name, [name](std::string text) -> std::shared_ptr<FormalParameter> {
                    auto value = EnumerationTable<E>::find(text);
                    return std::make_shared<ActualParameter<EnumerationValue<E>>>(
                        name, "value", EnumerationValue<E>{std::move(text), value});
                });
        });
        PluginRegistration::perform([=] {
            ActualParameterFactory::AddActualParameterFactoryMethodForListOfEnum(
                name, [name](std::string text) -> std::shared_ptr<FormalParameter> {
                    auto list = std::make_shared<std::vector<EnumerationValue<E>>>();
                    for (auto& piece : detail::splitAtSemicolons(text)) {
                        auto value = EnumerationTable<E>::find(piece);
                        list->push_back(EnumerationValue<E>{std::move(piece), value});
                    }
                    return std::make_shared<
                        ActualParameter<std::shared_ptr<std::vector<EnumerationValue<E>>>>>(
                        detail::listText(name), "list", list);
                });
        });
    }

    std::shared_ptr<std::vector<EnumerationFact<E>>> facts_;
};

/// Starts the registration of enumeration `E` from pairs of a name and a value (a braced list or
/// any range of pairs); see EnumerationBuilder.
///@{
template <class E>
EnumerationBuilder<E> enumeration(std::initializer_list<std::pair<const char*, E>> values) {
    return EnumerationBuilder<E>(values);
}
template <class E, class Range>
EnumerationBuilder<E> enumeration(const Range& values) {
    return EnumerationBuilder<E>(values);
}
///@}

}  // namespace PlexaUnified
