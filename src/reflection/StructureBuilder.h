/// @file
/// Registers a plug-in structure with reflection: its parameters, text and field reflector.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/PluginRegistration.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/BuiltProperty.h"
#include "reflection/BuiltinValueType.h"
#include "reflection/EnumerationValue.h"
#include "reflection/FormalParameter.h"
#include "reflection/Properties.h"
#include "reflection/ReflectedName.h"
#include "reflection/ReflectedType.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/StructureFieldCodec.h"
#include "reflection/StructureTextFields.h"

namespace PlexaUnified {

/// @cond PLEXA_BUILDER_INTERNALS
/// A field of a structure as its reflector shows it: read through its codec and access (a data
/// member with a text form), or else through `read`.
template <class S>
struct StructureField {
    PropertySignature signature;
    bool primitive = true;
    std::function<std::shared_ptr<ReturnValue>(const S&)> read;
    const StructureFieldCodec* codec = nullptr;
    std::shared_ptr<const StructureFieldAccess> access;

    std::shared_ptr<ReturnValue> valueOf(const S& value) const {
        return codec != nullptr ? codec->result(access->of(&value)) : read(value);
    }
};

namespace detail {

/// The codec of a field of enumeration type `E`.
template <class E>
class EnumerationFieldCodec final : public StructureFieldCodec {
public:
    static const StructureFieldCodec& instance() {
        static const EnumerationFieldCodec codec;
        return codec;
    }
    std::string write(const void* field) const override {
        return EnumerationTable<E>::nameOf(*static_cast<const E*>(field));
    }
    bool read(void* field, const std::string& text) const override {
        auto found = EnumerationTable<E>::find(text);
        if (found)
            *static_cast<E*>(field) = *found;
        return found.has_value();
    }
    bool take(void* field, const FormalParameter* parameter) const override {
        const auto* actual = actualParameterCast<EnumerationValue<E>>(parameter);
        if (actual == nullptr || !actual->getParameterValue().value)
            return false;
        *static_cast<E*>(field) = *actual->getParameterValue().value;
        return true;
    }
    std::shared_ptr<ReturnValue> result(const void* field) const override {
        return ReflectedType<E>::result(*static_cast<const E*>(field));
    }
};

/// Where the data member `member` sits in an `S`.
template <class S, class M>
class MemberFieldAccess final : public StructureFieldAccess {
public:
    explicit MemberFieldAccess(M S::*member) : member_(member) {}
    void* of(void* structure) const override { return &(static_cast<S*>(structure)->*member_); }

private:
    M S::*member_;
};

/// Fields of these types have a text form: the built-ins but plexa::SecureString (whose text would
/// show in the structure's), and registered enumerations.
template <class M>
inline constexpr bool kTextField =
    (Builtin<M> && !std::is_same_v<M, plexa::SecureString>) || Enumeration<M>;

template <class M>
const StructureFieldCodec& fieldCodecOf() {
    if constexpr (Enumeration<M>)
        return EnumerationFieldCodec<M>::instance();
    else
        return builtinFieldCodec<M>();
}

}  // namespace detail

/// The reflector of one structure value: one read-only property per field.
template <class S>
class StructureReflector final : public Reflector {
public:
    StructureReflector(std::string typeName, S value, const std::vector<StructureField<S>>& fields)
        : typeName_(std::move(typeName)), value_(std::move(value)) {
        auto properties = Properties();
        for (const auto& field : fields)
            properties->addProperty(std::make_shared<ConstantProperty>(
                field.signature, field.primitive, field.valueOf(value_)));
    }

    /// The value as the parameter a method taking `S` receives.
    std::shared_ptr<FormalParameter> toFormalParameter() override {
        return std::make_shared<ActualParameter<S>>(typeName_, "value", value_);
    }

private:
    std::string typeName_;
    S value_;
};
/// @endcond

/// Registers structure `S` (with a reflected name, see ReflectedName) under that name. With fields
/// only, the builder makes the structure's text form, its parsers and its layout (fields joined
/// by ",", "list(Name)" elements by ";", with `\` escaping; see FieldText):
///
/// ```
///  PlexaUnified::structure<TimeSpan>()
///      .field("start", &TimeSpan::start)      // "TimeSpan" parameters read "9,17"
///      .field("end", &TimeSpan::end);         // results render as "9,17"
/// ```
///
/// That needs every field to be a data member of a built-in value type other than
/// plexa::SecureString, or of a registered enumeration, and `S` to be default-constructible; the
/// fields are then also shown to hosts (TypeCatalogue::structureLayout), so the D-Bus bridge
/// can send the structure as a struct of its fields. A structure given any hand-written
/// conversion keeps its own, and gets neither the generated ones nor a layout:
///
/// ```
///  PlexaUnified::structure<ContactCard>()
///      .parse(&ContactCard::parse)            // "Name" parameters: std::optional<S>(text)
///      .parseList(&ContactCard::parseList)    // "list(Name)": std::optional<std::vector<S>>
///      .text(&ContactCard::toText)            // the text of a result
///      .field("displayName", &ContactCard::displayName);
/// ```
///
/// The generated conversions are registered when the builder goes away, at the end of the
/// registering statement. A text that a parser refuses makes no parameter. Use while the plug-in
/// registers its reflection; not thread-safe.
template <class S>
class StructureBuilder {
    static_assert(std::is_class_v<S>,
                  "PlexaUnified reflection: structure<S>() takes a class or struct; register "
                  "enumerations with enumeration<E>()");
    static_assert(NamedReflectedType<S>,
                  "PlexaUnified reflection: structure<S>() needs the structure's reflected name: "
                  "give it a member `static constexpr const char* kReflectedName = \"Name\";` or "
                  "write PLEXA_REFLECTED_NAME_HERE(S, \"Name\") in its namespace");

public:
    StructureBuilder() : state_(std::make_shared<State>()) {
        auto state = state_;
        PluginRegistration::perform([=] {
            ReflectorFactory::AddReflectorFactoryMethodForStruct(
                name(), [state](std::shared_ptr<void> data) -> std::shared_ptr<Reflector> {
                    if (!data)
                        return {};
                    return std::make_shared<StructureReflector<S>>(
                        name(), *static_cast<const S*>(data.get()), state->fields);
                });
        });
    }

    /// A copy shares the registration: fields given through either belong to the same structure,
    /// and the end of each registers the generated conversions again (replacing the earlier ones).
    ///@{
    StructureBuilder(const StructureBuilder&) = default;
    StructureBuilder& operator=(const StructureBuilder&) = default;
    ///@}

    ~StructureBuilder() { registerGenerated(); }

    /// Registers the parser of "Name" parameters: a function from the text to std::optional\<S>; no
    /// value makes no parameter.
    template <class F>
    StructureBuilder& parse(F parser) {
        state_->handWritten = true;
        PluginRegistration::perform([=] {
            ActualParameterFactory::AddActualParameterFactoryMethodForStruct(
                name(), [parser](std::string text) -> std::shared_ptr<FormalParameter> {
                    std::optional<S> value = std::invoke(parser, text);
                    if (!value)
                        return {};
                    return std::make_shared<ActualParameter<S>>(name(), "value", std::move(*value));
                });
        });
        return *this;
    }

    /// Registers the parser of "list(Name)" parameters: a function from the text to
    /// std::optional\<std::vector\<S>>.
    template <class F>
    StructureBuilder& parseList(F parser) {
        state_->handWritten = true;
        PluginRegistration::perform([=] {
            ActualParameterFactory::AddActualParameterFactoryMethodForListOfStruct(
                name(), [parser](std::string text) -> std::shared_ptr<FormalParameter> {
                    std::optional<std::vector<S>> values = std::invoke(parser, text);
                    if (!values)
                        return {};
                    return makeList(std::move(*values));
                });
        });
        return *this;
    }

    /// Records the text a result of S is shown as: a function from the value to std::string.
    template <class F>
    StructureBuilder& text(F render) {
        state_->handWritten = true;
        StructureText<S>::function() = [render](const S& value) {
            return std::invoke(render, value);
        };
        return *this;
    }

    /// A field shown as a read-only property: a data member pointer, or a function of the value.
    template <class F>
    StructureBuilder& field(std::string fieldName, F read) {
        using Value = std::remove_cvref_t<std::invoke_result_t<F, const S&>>;
        using Type = ReflectedType<Value>;
        PropertySignature signature{fieldName, Type::text(), true, false};
        if constexpr (std::is_member_object_pointer_v<F> && detail::kTextField<Value>) {
            const StructureFieldCodec* codec = &detail::fieldCodecOf<Value>();
            std::shared_ptr<const StructureFieldAccess> access(
                new detail::MemberFieldAccess<S, Value>(read));
            state_->text.add(std::move(fieldName), signature.type, codec, access);
            state_->fields.push_back(
                {std::move(signature), Type::kPrimitive, {}, codec, std::move(access)});
        } else {
            state_->text.add(std::move(fieldName), signature.type, nullptr, nullptr);
            state_->fields.push_back(
                {std::move(signature), Type::kPrimitive,
                 [read](const S& value) { return Type::result(std::invoke(read, value)); }});
        }
        return *this;
    }

private:
    struct State {
        std::vector<StructureField<S>> fields;
        StructureTextFields text;
        bool handWritten = false;
    };

    static std::string name() { return std::string(ReflectedName<S>::value); }

    static std::shared_ptr<FormalParameter> makeList(std::vector<S> values) {
        return std::make_shared<ActualParameter<std::shared_ptr<std::vector<S>>>>(
            detail::listText(name()), "list", std::make_shared<std::vector<S>>(std::move(values)));
    }

    static void* create() { return new S(); }
    static void destroy(void* value) { delete static_cast<S*>(value); }
    static std::shared_ptr<FormalParameter> makeParameter(const void* value) {
        return std::make_shared<ActualParameter<S>>(name(), "value", *static_cast<const S*>(value));
    }
    static std::shared_ptr<FormalParameter> makeListOf(const std::vector<const void*>& values) {
        std::vector<S> list(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            list[i] = *static_cast<const S*>(values[i]);
        return makeList(std::move(list));
    }

    /// Registers the text form, the parsers and the layout made from the fields, unless a
    /// conversion was hand-written or a field has no text.
    void registerGenerated() {
        if constexpr (std::is_default_constructible_v<S>) {
            if (!state_ || state_->handWritten)
                return;
            StructureText<S>::form() = state_->text.registerForm(
                name(), StructureValueMakers{&create, &destroy, &makeParameter, &makeListOf});
        }
    }

    std::shared_ptr<State> state_;
};

/// Starts the registration of structure `S`; see StructureBuilder.
template <class S>
StructureBuilder<S> structure() {
    return StructureBuilder<S>();
}

}  // namespace PlexaUnified
