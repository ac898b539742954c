// Registers a plug-in structure with reflection: its parameters, text and field reflector.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/BuiltProperty.h"
#include "reflection/FormalParameter.h"
#include "reflection/Properties.h"
#include "reflection/ReflectedName.h"
#include "reflection/ReflectedType.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"

namespace PlexaUnified {

/// @cond PLEXA_BUILDER_INTERNALS
// A field of a structure as its reflector shows it.
template <class S>
struct StructureField {
    PropertySignature signature;
    bool primitive = true;
    std::function<std::shared_ptr<ReturnValue>(const S&)> read;
};

// The reflector of one structure value: one read-only property per field.
template <class S>
class StructureReflector final : public Reflector {
public:
    StructureReflector(std::string typeName, S value, const std::vector<StructureField<S>>& fields)
        : typeName_(std::move(typeName)), value_(std::move(value)) {
        auto properties = Properties();
        for (const auto& field : fields)
            properties->addProperty(std::make_shared<ConstantProperty>(
                field.signature, field.primitive, field.read(value_)));
    }

    // The value as the parameter a method taking `S` receives.
    std::shared_ptr<FormalParameter> toFormalParameter() override {
        return std::make_shared<ActualParameter<S>>(typeName_, "value", value_);
    }

private:
    std::string typeName_;
    S value_;
};
/// @endcond

// Registers structure `S` (with a reflected name, see ReflectedName) under that name:
//
//   PlexaUnified::structure<ContactCard>()
//       .parse(&ContactCard::parse)            // "Name" parameters: std::optional<S>(text)
//       .parseList(&ContactCard::parseList)    // "list(Name)": std::optional<std::vector<S>>
//       .text(&ContactCard::toText)            // the text of a result
//       .field("displayName", &ContactCard::displayName);
//
// A text that parse() refuses makes no parameter. Use while the plug-in registers its reflection;
// not thread-safe.
template <class S>
requires std::is_class_v<S> && NamedReflectedType<S>
class StructureBuilder {
public:
    StructureBuilder() : fields_(std::make_shared<std::vector<StructureField<S>>>()) {
        auto fields = fields_;
        ReflectorFactory::AddReflectorFactoryMethodForStruct(
            name(), [fields](std::shared_ptr<void> data) -> std::shared_ptr<Reflector> {
                if (!data)
                    return {};
                return std::make_shared<StructureReflector<S>>(
                    name(), *static_cast<const S*>(data.get()), *fields);
            });
    }

    template <class F>
    // Registers the parser of "Name" parameters: a function from the text to std::optional<S>; no
    // value makes no parameter.
    StructureBuilder& parse(F parser) {
        ActualParameterFactory::AddActualParameterFactoryMethodForStruct(
            name(), [parser](std::string text) -> std::shared_ptr<FormalParameter> {
                std::optional<S> value = std::invoke(parser, text);
                if (!value)
                    return {};
                return std::make_shared<ActualParameter<S>>(name(), "value", std::move(*value));
            });
        return *this;
    }

    template <class F>
    // Registers the parser of "list(Name)" parameters: a function from the text to
    // std::optional<std::vector<S>>.
    StructureBuilder& parseList(F parser) {
        ActualParameterFactory::AddActualParameterFactoryMethodForListOfStruct(
            name(), [parser](std::string text) -> std::shared_ptr<FormalParameter> {
                std::optional<std::vector<S>> values = std::invoke(parser, text);
                if (!values)
                    return {};
                return std::make_shared<ActualParameter<std::shared_ptr<std::vector<S>>>>(
                    detail::listText(name()), "list",
                    std::make_shared<std::vector<S>>(std::move(*values)));
            });
        return *this;
    }

    template <class F>
    // Records the text a result of S is shown as: a function from the value to std::string.
    StructureBuilder& text(F render) {
        StructureText<S>::function() = [render](const S& value) {
            return std::invoke(render, value);
        };
        return *this;
    }

    // A field shown as a read-only property: a data member pointer, or a function of the value.
    template <class F>
    StructureBuilder& field(std::string fieldName, F read) {
        using Value = std::remove_cvref_t<std::invoke_result_t<F, const S&>>;
        using Type = ReflectedType<Value>;
        fields_->push_back(
            {PropertySignature{std::move(fieldName), Type::text(), true, false}, Type::kPrimitive,
             [read](const S& value) { return Type::result(std::invoke(read, value)); }});
        return *this;
    }

private:
    static std::string name() { return std::string(ReflectedName<S>::value); }

    std::shared_ptr<std::vector<StructureField<S>>> fields_;
};

// Starts the registration of structure `S`; see StructureBuilder.
template <class S>
StructureBuilder<S> structure() {
    return StructureBuilder<S>();
}

}  // namespace PlexaUnified
