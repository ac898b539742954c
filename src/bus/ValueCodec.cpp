// ValueCodec: D-Bus values into parameters and reflected values into D-Bus values.
#include "bus/internal/ValueCodec.h"

#include <cfloat>
#include <cmath>
#include <map>

#include "TovikCoreUtils/StringUtils.h"
#include "bus/BusErrors.h"
#include "bus/internal/ObjectTable.h"
#include "bus/internal/ParameterRows.h"
#include "foundation/SecureString.h"
#include "framework/ExceptionDescriber.h"
#include "framework/UnifiedBusinessObject.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/FormalParameter.h"
#include "reflection/ListReturnValue.h"
#include "reflection/Long.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/ReturnValue.h"
#include "reflection/StructureLayout.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaUnified::Bus {

namespace {

using Kind = BusType::Kind;
using Parameter = std::shared_ptr<FormalParameter>;
using Value = std::shared_ptr<ReturnValue>;

template <typename T>
const TypedReturnValue<T>* typed(const Value& value) {
    return dynamic_cast<const TypedReturnValue<T>*>(value.get());
}

std::string describeCurrent() {
    const ExceptionDescriber::Description description = ExceptionDescriber::describeCurrent();
    if (description.category == ExceptionDescriber::Category::Unknown) {
        return "an unknown exception";
    }
    return "an exception: " + description.text;
}

std::string secureText(const Value& value, bool reveal) {
    if (!reveal) {
        return "********";
    }
    return ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString(value);
}

// Texts: strings, secure strings, enumeration names and structure texts. A text holding a NUL
// byte cannot travel and is refused instead of being cut.
std::optional<BusValue> textToBus(const BusType& type, const Value& value, bool reveal,
                                  BusFailure& failure) {
    std::optional<std::string> text;
    const bool secure = typed<plexa::SecureString>(value) != nullptr;
    switch (type.kind) {
        case Kind::Text:
        case Kind::WideText:
            if (auto* v = typed<std::string>(value))
                text = v->getReturnValue();
            else if (auto* w = typed<std::wstring>(value))
                text = TovikCoreUtils::toString(w->getReturnValue());
            else if (secure)
                text = secureText(value, reveal);
            break;
        case Kind::SecureText:
            if (secure)
                text = secureText(value, reveal);
            break;
        case Kind::Enumeration:
        case Kind::Structure:
            if (auto* v = typed<std::string>(value))
                text = v->getReturnValue();
            else if (!dynamic_cast<VoidReturnValue*>(value.get()) && !value->isList())
                text = value->getString();
            break;
        default:
            failure = {BusErrors::kUnrepresentable, type.problem()};
            return std::nullopt;
    }
    if (!text) {
        return std::nullopt;
    }
    if (text->find('\0') != std::string::npos) {
        failure = {BusErrors::kUnrepresentable,
                   "a text holding a NUL byte, which D-Bus cannot carry"};
        return std::nullopt;
    }
    return BusValue::string(std::move(*text));
}

// Built-in values and texts.
std::optional<BusValue> scalarToBus(const BusType& type, const Value& value, bool reveal,
                                    BusFailure& failure) {
    auto mismatch = [&]() -> std::optional<BusValue> {
        failure = {BusErrors::kUnrepresentable, "a value of type \"" + value->getReturnType() +
                                                    "\" where \"" + type.reflected +
                                                    "\" is declared"};
        return std::nullopt;
    };
    switch (type.kind) {
        case Kind::Bool:
            if (auto* v = typed<bool>(value))
                return BusValue::boolean(v->getReturnValue());
            return mismatch();
        case Kind::Char:
            if (auto* v = typed<char>(value))
                return BusValue::byte(static_cast<std::uint8_t>(v->getReturnValue()));
            return mismatch();
        case Kind::Int:
        case Kind::Long:
            if (auto* v = typed<int>(value))
                return BusValue::int32(v->getReturnValue());
            if (auto* v = typed<Long>(value))
                return BusValue::int32(v->getReturnValue().value());
            return mismatch();
        case Kind::UnsignedInt:
            if (auto* v = typed<unsigned int>(value))
                return BusValue::uint32(v->getReturnValue());
            return mismatch();
        case Kind::LongLong:
            if (auto* v = typed<long long>(value))
                return BusValue::int64(v->getReturnValue());
            return mismatch();
        case Kind::Float:
            if (auto* v = typed<float>(value))
                return BusValue::real(v->getReturnValue());
            return mismatch();
        default: {
            auto text = textToBus(type, value, reveal, failure);
            if (!text && !failure.name)
                return mismatch();
            return text;
        }
    }
}

}  // namespace

ValueCodec::ValueCodec(ObjectTable& objects, bool revealSecrets)
    : objects_(objects), revealSecrets_(revealSecrets) {}

std::shared_ptr<FormalParameter> ValueCodec::toParameter(const BusArgument& argument,
                                                         const BusValue& value,
                                                         std::string& problem) {
    try {
        if (argument.type.kind == Kind::Object) {
            return argument.type.list ? objectListParameter(argument, value, problem)
                                      : objectParameter(argument.type, value.asString(), problem);
        }
        if (argument.type.isRecord()) {
            return recordParameter(argument, value, problem);
        }
        return ParameterRows::make(argument, value, problem);
    } catch (...) {
        problem = "making the parameter threw " + describeCurrent();
        return nullptr;
    }
}

std::shared_ptr<FormalParameter> ValueCodec::objectParameter(const BusType& type,
                                                             const std::string& path,
                                                             std::string& problem) {
    if (path == "/") {
        auto parameter =
            ActualParameterFactory::GetActualParameterForNullUnifiedBusinessObject(type.element);
        if (!parameter) {
            problem = "\"/\" (no object) is not accepted for " + type.element;
        }
        return parameter;
    }
    auto object = objects_.objectAt(path);
    if (!object) {
        problem = "\"" + path + "\" is no exported object";
        return nullptr;
    }
    auto reflector = ReflectorFactory::GetReflector(object);
    auto parameter = reflector ? reflector->toFormalParameter() : nullptr;
    if (!parameter) {
        problem = "the object at \"" + path + "\" cannot be passed";
    }
    return parameter;
}

std::shared_ptr<FormalParameter> ValueCodec::objectListParameter(const BusArgument& argument,
                                                                 const BusValue& value,
                                                                 std::string& problem) {
    // Lists of business objects name their elements by GUID, joined by ";".
    auto map = std::make_shared<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>();
    std::string text;
    for (std::size_t i = 0; i < value.children().size(); ++i) {
        const std::string& path = value.children()[i].asString();
        auto object = objects_.objectAt(path);
        if (!object) {
            problem = "\"" + path + "\" is no exported object";
            return nullptr;
        }
        (*map)[object->getGuid()] = object;
        text += (i ? ";" : "") + object->getGuid();
    }
    auto parameter = ActualParameterFactory::GetActualParameterForListOfUnifiedBusinessObject(
        argument.type.element, text, map);
    if (!parameter) {
        problem = "the list is no list of " + argument.type.element;
    }
    return parameter;
}

std::optional<BusValue> ValueCodec::toBus(const BusType& type,
                                          const std::shared_ptr<ReturnValue>& value,
                                          BusFailure& failure) {
    auto mismatch = [&]() -> std::optional<BusValue> {
        failure = {BusErrors::kUnrepresentable,
                   "a value of type \"" + (value ? value->getReturnType() : std::string("(none)")) +
                       "\" where \"" + type.reflected + "\" is declared"};
        return std::nullopt;
    };
    if (!value) {
        if (type.kind == Kind::Object && !type.list) {
            return BusValue::objectPath("/");
        }
        return mismatch();
    }
    if (type.list) {
        return listToBus(type, value, failure);
    }
    if (type.isRecord()) {
        return recordToBus(type, value, failure);
    }
    if (type.kind == Kind::Object) {
        if (!dynamic_cast<UntypedObjectReturnValue*>(value.get())) {
            return mismatch();
        }
        return objectToBus(value, failure);
    }
    return scalarToBus(type, value, revealSecrets_, failure);
}

std::optional<BusValue> ValueCodec::objectToBus(const std::shared_ptr<ReturnValue>& value,
                                                BusFailure& failure) {
    auto object = static_cast<UntypedObjectReturnValue*>(value.get())->getUnifiedBusinessObject();
    if (!object) {
        return BusValue::objectPath("/");
    }
    auto path = objects_.pathFor(object);
    if (!path) {
        failure = {BusErrors::kLimitsExceeded,
                   "an object beyond the bridge's limit of object paths; try again later"};
        return std::nullopt;
    }
    return BusValue::objectPath(std::move(*path));
}

std::shared_ptr<FormalParameter> ValueCodec::recordParameter(const BusArgument& argument,
                                                             const BusValue& value,
                                                             std::string& problem) {
    const BusType& type = argument.type;
    std::vector<std::shared_ptr<FormalParameter>> fields;
    for (std::size_t i = 0; i < type.fields.size() && i < value.children().size(); ++i) {
        const std::string& name = type.layout->fields[i].name;
        auto field = toParameter(BusArgument{name, type.fields[i]}, value.children()[i], problem);
        if (!field) {
            problem = "field \"" + name + "\": " + problem;
            return nullptr;
        }
        fields.push_back(std::move(field));
    }
    auto parameter = type.layout->fromFields ? type.layout->fromFields(fields) : nullptr;
    if (!parameter) {
        problem = "the fields are no " + type.element;
    }
    return parameter;
}

std::optional<BusValue> ValueCodec::recordToBus(const BusType& type,
                                                const std::shared_ptr<ReturnValue>& value,
                                                BusFailure& failure) {
    auto reflector = value->getReflector();
    std::vector<BusValue> fields;
    for (std::size_t i = 0; reflector && i < type.fields.size(); ++i) {
        const std::string& name = type.layout->fields[i].name;
        auto property = reflector->Properties()->getProperty(name);
        if (!property) {
            break;
        }
        auto field = toBus(type.fields[i], property->getValue(), failure);
        if (!field) {
            failure.message = "field \"" + name + "\": " + failure.message;
            return std::nullopt;
        }
        fields.push_back(std::move(*field));
    }
    if (fields.size() != type.fields.size()) {
        failure = {BusErrors::kUnrepresentable, "a value of type \"" + value->getReturnType() +
                                                    "\" whose fields cannot be read"};
        return std::nullopt;
    }
    return BusValue::structure(std::move(fields));
}

std::optional<BusValue> ValueCodec::listToBus(const BusType& type,
                                              const std::shared_ptr<ReturnValue>& value,
                                              BusFailure& failure) {
    if (type.kind == Kind::Object) {
        auto* list = dynamic_cast<ListReturnValue*>(value.get());
        if (!list) {
            failure = {BusErrors::kUnrepresentable, "a value of type \"" + value->getReturnType() +
                                                        "\" where \"" + type.reflected +
                                                        "\" is declared"};
            return std::nullopt;
        }
        const auto objects = list->getUnifiedBusinessObjects();
        const std::size_t needed = objects_.missing(objects);
        if (needed > objects_.room()) {
            failure = {BusErrors::kLimitsExceeded,
                       "a list needing " + std::to_string(needed) +
                           " new object paths, more than the bridge has room for"};
            return std::nullopt;
        }
        std::vector<BusValue> paths;
        paths.reserve(objects.size());
        for (const auto& object : objects) {
            auto path = object ? objects_.pathFor(object) : std::optional<std::string>("/");
            if (!path) {
                failure = {BusErrors::kLimitsExceeded,
                           "a list of more objects than the bridge has room for"};
                return std::nullopt;
            }
            paths.push_back(BusValue::objectPath(std::move(*path)));
        }
        return BusValue::array("o", std::move(paths));
    }
    if (type.kind == Kind::Structure) {
        std::string text = value->getString();
        if (text.find('\0') != std::string::npos) {
            failure = {BusErrors::kUnrepresentable,
                       "a text holding a NUL byte, which D-Bus cannot carry"};
            return std::nullopt;
        }
        return BusValue::string(std::move(text));
    }
    failure = {BusErrors::kUnrepresentable,
               "a list of type \"" + type.reflected +
                   "\" whose elements the framework cannot read one by one"};
    return std::nullopt;
}

}  // namespace PlexaUnified::Bus
