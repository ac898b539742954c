// Registers a plug-in structure with reflection: its parameters, text and field reflector.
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
#include "reflection/FieldText.h"
#include "reflection/FormalParameter.h"
#include "reflection/Properties.h"
#include "reflection/ReflectedName.h"
#include "reflection/ReflectedType.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/StructureLayout.h"
#include "reflection/TypeCatalogue.h"

namespace PlexaUnified {

/// @cond PLEXA_BUILDER_INTERNALS
// A field of a structure as its reflector shows it.
template <class S>
struct StructureField {
    PropertySignature signature;
    bool primitive = true;
    std::function<std::shared_ptr<ReturnValue>(const S&)> read;
};

// How a field of a structure registered with fields is written as text, read from text and
// taken from a parameter of its type (data members of a built-in or enumeration type only).
template <class S>
struct StructureFieldCodec {
    std::function<std::string(const S&)> write;
    std::function<bool(S&, const std::string&)> read;
    std::function<bool(S&, const FormalParameter*)> take;
};

namespace detail {

// The codec of a data member of a built-in value type (secure strings excepted: a structure's
// text is shown) or of a registered enumeration; std::nullopt for any other field.
template <class S, class M>
std::optional<StructureFieldCodec<S>> fieldCodec(M S::*member) {
    if constexpr (Builtin<M> && !std::is_same_v<M, plexa::SecureString>) {
        return StructureFieldCodec<S>{
            [member](const S& value) { return BuiltinValueType<M>::toText(value.*member); },
            [member](S& value, const std::string& text) {
                try {
                    value.*member = BuiltinValueType<M>::fromText(text);
                    return true;
                } catch (...) {
                    return false;  // a text the field's type refuses: no parameter
                }
            },
            [member](S& value, const FormalParameter* parameter) {
                const auto* actual = actualParameterCast<M>(parameter);
                if (actual == nullptr)
                    return false;
                value.*member = actual->getParameterValue();
                return true;
            }};
    } else if constexpr (Enumeration<M>) {
        return StructureFieldCodec<S>{
            [member](const S& value) { return EnumerationTable<M>::nameOf(value.*member); },
            [member](S& value, const std::string& text) {
                auto found = EnumerationTable<M>::find(text);
                if (found)
                    value.*member = *found;
                return found.has_value();
            },
            [member](S& value, const FormalParameter* parameter) {
                const auto* actual = actualParameterCast<EnumerationValue<M>>(parameter);
                if (actual == nullptr || !actual->getParameterValue().value)
                    return false;
                value.*member = *actual->getParameterValue().value;
                return true;
            }};
    } else {
        return std::nullopt;
    }
}

}  // namespace detail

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

// Registers structure `S` (with a reflected name, see ReflectedName) under that name. With fields
// only, the builder makes the structure's text form, its parsers and its layout (fields joined
// by ",", "list(Name)" elements by ";", with "\" escaping; see FieldText):
//
//   PlexaUnified::structure<TimeSpan>()
//       .field("start", &TimeSpan::start)      // "TimeSpan" parameters read "9,17"
//       .field("end", &TimeSpan::end);         // results render as "9,17"
//
// That needs every field to be a data member of a built-in value type other than
// plexa::SecureString, or of a registered enumeration, and `S` to be default-constructible; the
// fields are then also shown to hosts (TypeCatalogue::structureLayout), so the D-Bus bridge
// can send the structure as a struct of its fields. A structure given any hand-written
// conversion keeps its own, and gets neither the generated ones nor a layout:
//
//   PlexaUnified::structure<ContactCard>()
//       .parse(&ContactCard::parse)            // "Name" parameters: std::optional<S>(text)
//       .parseList(&ContactCard::parseList)    // "list(Name)": std::optional<std::vector<S>>
//       .text(&ContactCard::toText)            // the text of a result
//       .field("displayName", &ContactCard::displayName);
//
// The generated conversions are registered when the builder goes away, at the end of the
// registering statement. A text that a parser refuses makes no parameter. Use while the plug-in
// registers its reflection; not thread-safe.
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

    StructureBuilder(const StructureBuilder&) = default;
    StructureBuilder& operator=(const StructureBuilder&) = default;

    ~StructureBuilder() { registerGenerated(); }

    template <class F>
    // Registers the parser of "Name" parameters: a function from the text to std::optional<S>; no
    // value makes no parameter.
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

    template <class F>
    // Registers the parser of "list(Name)" parameters: a function from the text to
    // std::optional<std::vector<S>>.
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

    template <class F>
    // Records the text a result of S is shown as: a function from the value to std::string.
    StructureBuilder& text(F render) {
        state_->handWritten = true;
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
        std::optional<StructureFieldCodec<S>> codec;
        if constexpr (std::is_member_object_pointer_v<F>)
            codec = detail::fieldCodec<S>(read);
        if (codec)
            state_->codecs.push_back(std::move(*codec));
        else
            state_->textless = true;
        state_->layout.push_back({fieldName, Type::text()});
        state_->fields.push_back(
            {PropertySignature{std::move(fieldName), Type::text(), true, false}, Type::kPrimitive,
             [read](const S& value) { return Type::result(std::invoke(read, value)); }});
        return *this;
    }

private:
    struct State {
        std::vector<StructureField<S>> fields;
        std::vector<StructureFieldCodec<S>> codecs;
        std::vector<StructureFieldType> layout;
        bool handWritten = false;
        bool textless = false;
    };
    using Codecs = std::vector<StructureFieldCodec<S>>;

    static std::string name() { return std::string(ReflectedName<S>::value); }

    static std::shared_ptr<FormalParameter> makeList(std::vector<S> values) {
        return std::make_shared<ActualParameter<std::shared_ptr<std::vector<S>>>>(
            detail::listText(name()), "list", std::make_shared<std::vector<S>>(std::move(values)));
    }

    static std::optional<S> parseFields(const Codecs& codecs, const std::string& text) {
        auto pieces = FieldText::split(text, ',');
        if (!pieces || pieces->size() != codecs.size())
            return std::nullopt;
        S value{};
        for (std::size_t i = 0; i < codecs.size(); ++i)
            if (!codecs[i].read(value, (*pieces)[i]))
                return std::nullopt;
        return value;
    }

    // Registers the text form, the parsers and the layout made from the fields, unless a
    // conversion was hand-written or a field has no text.
    void registerGenerated() {
        if constexpr (std::is_default_constructible_v<S>) {
            if (!state_ || state_->handWritten || state_->textless || state_->codecs.empty())
                return;
            auto codecs = std::make_shared<const Codecs>(state_->codecs);
            PluginRegistration::perform([=] {
                ActualParameterFactory::AddActualParameterFactoryMethodForStruct(
                    name(), [codecs](std::string text) -> std::shared_ptr<FormalParameter> {
                        auto value = parseFields(*codecs, text);
                        if (!value)
                            return {};
                        return std::make_shared<ActualParameter<S>>(name(), "value",
                                                                    std::move(*value));
                    });
            });
            PluginRegistration::perform([=] {
                ActualParameterFactory::AddActualParameterFactoryMethodForListOfStruct(
                    name(), [codecs](std::string text) -> std::shared_ptr<FormalParameter> {
                        std::vector<S> values;
                        if (!text.empty()) {
                            auto elements = FieldText::split(text, ';', false);
                            if (!elements)
                                return {};
                            for (const std::string& element : *elements) {
                                auto value = parseFields(*codecs, element);
                                if (!value)
                                    return {};
                                values.push_back(std::move(*value));
                            }
                        }
                        return makeList(std::move(values));
                    });
            });
            StructureText<S>::function() = [codecs](const S& value) {
                std::vector<std::string> pieces;
                for (const auto& codec : *codecs)
                    pieces.push_back(codec.write(value));
                return FieldText::join(pieces, ',');
            };
            auto layout = std::make_shared<StructureLayout>();
            layout->typeName = name();
            layout->fields = state_->layout;
            layout->fromFields =
                [codecs](const std::vector<std::shared_ptr<FormalParameter>>& values)
                -> std::shared_ptr<FormalParameter> {
                if (values.size() != codecs->size())
                    return {};
                S value{};
                for (std::size_t i = 0; i < values.size(); ++i)
                    if (!(*codecs)[i].take(value, values[i].get()))
                        return {};
                return std::make_shared<ActualParameter<S>>(name(), "value", std::move(value));
            };
            PluginRegistration::perform([layout] { TypeCatalogue::setStructureLayout(layout); });
        }
    }

    std::shared_ptr<State> state_;
};

// Starts the registration of structure `S`; see StructureBuilder.
template <class S>
StructureBuilder<S> structure() {
    return StructureBuilder<S>();
}

}  // namespace PlexaUnified
