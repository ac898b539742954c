// ValueCodec: D-Bus values into parameters and reflected values into D-Bus values.
#include "bus/internal/ValueCodec.h"

#include <cfloat>
#include <cmath>
#include <map>

#include "TovikCoreUtils/StringUtils.h"
#include "bus/BusErrors.h"
#include "bus/internal/ObjectTable.h"
#include "foundation/SecureString.h"
#include "framework/ExceptionDescriber.h"
#include "framework/UnifiedBusinessObject.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/FormalParameter.h"
#include "reflection/ListReturnValue.h"
#include "reflection/Long.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/ReturnValue.h"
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

bool inFloatRange(double v) {
    return std::isfinite(v) && std::fabs(v) <= FLT_MAX;
}

// The number a basic child value holds, as the wire type of its array.
template <typename Wire>
Wire wireOf(const BusValue& child) {
    switch (child.typeCode()) {
        case 'b':
            return static_cast<Wire>(child.asBool() ? 1 : 0);
        case 'd':
            return static_cast<Wire>(child.asDouble());
        case 'n':
        case 'i':
        case 'x':
            return static_cast<Wire>(child.asInt64());
        default:
            return static_cast<Wire>(child.asUInt64());
    }
}

template <typename T>
Parameter made(const BusArgument& argument, T value) {
    return std::make_shared<ActualParameter<T>>(argument.type.reflected, argument.name,
                                                std::move(value));
}

// A list parameter of T from an array of fixed-size elements (packed or not).
template <typename T, typename Wire, typename Make>
Parameter numberList(const BusArgument& argument, const BusValue& value, Make make) {
    auto list = std::make_shared<std::vector<T>>();
    if (value.isPacked()) {
        const std::size_t count = value.packedCount();
        list->reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            list->push_back(make(value.packedAt<Wire>(i)));
        }
    } else {
        list->reserve(value.children().size());
        for (const BusValue& child : value.children()) {
            list->push_back(make(wireOf<Wire>(child)));
        }
    }
    return made(argument, std::move(list));
}

template <typename T, typename Make>
Parameter textList(const BusArgument& argument, const BusValue& value, Make make) {
    auto list = std::make_shared<std::vector<T>>();
    list->reserve(value.children().size());
    for (const BusValue& child : value.children()) {
        list->push_back(make(child.asString()));
    }
    return made(argument, std::move(list));
}

using ScalarMaker = Parameter (*)(const BusArgument&, const BusValue&, std::string&);
using ListMaker = Parameter (*)(const BusArgument&, const BusValue&, std::string&);

Parameter noParameter(const BusArgument& argument, const BusValue&, std::string& problem) {
    problem = argument.type.problem();
    return nullptr;
}

// One row per kind: the scalar parameter and the list parameter made from a bus value. Kinds
// that need the object table (business objects) are made by the codec itself.
struct KindRow {
    ScalarMaker scalar;
    ListMaker list;
};

const KindRow& rowOf(Kind kind) {
    static const std::map<Kind, KindRow> rows = {
        {Kind::Bool,
         {[](const BusArgument& a, const BusValue& v, std::string&) { return made(a, v.asBool()); },
          [](const BusArgument& a, const BusValue& v, std::string&) {
              return numberList<bool, std::int32_t>(a, v, [](std::int32_t b) { return b != 0; });
          }}},
        {Kind::Char,
         {[](const BusArgument& a, const BusValue& v, std::string&) {
              return made(a, static_cast<char>(v.asUInt64()));
          },
          [](const BusArgument& a, const BusValue& v, std::string&) {
              return numberList<char, std::uint8_t>(
                  a, v, [](std::uint8_t c) { return static_cast<char>(c); });
          }}},
        {Kind::Int,
         {[](const BusArgument& a, const BusValue& v, std::string&) {
              return made(a, static_cast<int>(v.asInt64()));
          },
          [](const BusArgument& a, const BusValue& v, std::string&) {
              return numberList<int, std::int32_t>(a, v, [](std::int32_t i) { return int{i}; });
          }}},
        {Kind::Long,
         {[](const BusArgument& a, const BusValue& v, std::string&) {
              return made(a, Long(static_cast<std::int32_t>(v.asInt64())));
          },
          [](const BusArgument& a, const BusValue& v, std::string&) {
              return numberList<Long, std::int32_t>(a, v, [](std::int32_t i) { return Long(i); });
          }}},
        {Kind::UnsignedInt,
         {[](const BusArgument& a, const BusValue& v, std::string&) {
              return made(a, static_cast<unsigned int>(v.asUInt64()));
          },
          [](const BusArgument& a, const BusValue& v, std::string&) {
              return numberList<unsigned int, std::uint32_t>(
                  a, v, [](std::uint32_t u) { return static_cast<unsigned int>(u); });
          }}},
        {Kind::LongLong,
         {[](const BusArgument& a, const BusValue& v, std::string&) {
              return made(a, static_cast<long long>(v.asInt64()));
          },
          [](const BusArgument& a, const BusValue& v, std::string&) {
              return numberList<long long, std::int64_t>(
                  a, v, [](std::int64_t x) { return static_cast<long long>(x); });
          }}},
        {Kind::Float,
         {[](const BusArgument& a, const BusValue& v, std::string& problem) -> Parameter {
              if (!inFloatRange(v.asDouble())) {
                  problem = "the value is out of the range of float";
                  return nullptr;
              }
              return made(a, static_cast<float>(v.asDouble()));
          },
          [](const BusArgument& a, const BusValue& v, std::string& problem) -> Parameter {
              bool inRange = true;
              auto list = numberList<float, double>(a, v, [&inRange](double d) {
                  inRange = inRange && inFloatRange(d);
                  return static_cast<float>(d);
              });
              if (!inRange) {
                  problem = "an element is out of the range of float";
                  return nullptr;
              }
              return list;
          }}},
        {Kind::Text,
         {[](const BusArgument& a, const BusValue& v, std::string&) {
              return made(a, v.asString());
          },
          [](const BusArgument& a, const BusValue& v, std::string&) {
              return textList<std::string>(a, v, [](const std::string& s) { return s; });
          }}},
        {Kind::WideText,
         {[](const BusArgument& a, const BusValue& v, std::string&) {
              return made(a, TovikCoreUtils::toWideString(v.asString()));
          },
          [](const BusArgument& a, const BusValue& v, std::string&) {
              return textList<std::wstring>(
                  a, v, [](const std::string& s) { return TovikCoreUtils::toWideString(s); });
          }}},
        {Kind::SecureText,
         {[](const BusArgument& a, const BusValue& v, std::string&) {
              return made(a, plexa::SecureString(v.asString()));
          },
          [](const BusArgument& a, const BusValue& v, std::string&) {
              return textList<plexa::SecureString>(
                  a, v, [](const std::string& s) { return plexa::SecureString(s); });
          }}},
        {Kind::Enumeration,
         {[](const BusArgument& a, const BusValue& v, std::string& problem) {
              auto parameter =
                  ActualParameterFactory::GetActualParameterForEnum(a.type.element, v.asString());
              if (!parameter) {
                  problem = "\"" + v.asString() + "\" is no value of " + a.type.element;
              }
              return parameter;
          },
          [](const BusArgument& a, const BusValue& v, std::string& problem) -> Parameter {
              // Plug-in lists of enumeration values read the names joined by ";", as the
              // framework's own lists of non-text values.
              std::string text;
              for (std::size_t i = 0; i < v.children().size(); ++i) {
                  const std::string& item = v.children()[i].asString();
                  if (item.find(';') != std::string::npos) {
                      problem = "\"" + item + "\" is no value of " + a.type.element;
                      return nullptr;
                  }
                  text += (i ? ";" : "") + item;
              }
              auto parameter =
                  ActualParameterFactory::GetActualParameterForListOfEnum(a.type.element, text);
              if (!parameter) {
                  problem = "the list is no list of " + a.type.element;
              }
              return parameter;
          }}},
        {Kind::Structure,
         {[](const BusArgument& a, const BusValue& v, std::string& problem) {
              auto parameter =
                  ActualParameterFactory::GetActualParameterForStruct(a.type.element, v.asString());
              if (!parameter) {
                  problem = "\"" + v.asString() + "\" is no " + a.type.element;
              }
              return parameter;
          },
          [](const BusArgument& a, const BusValue& v, std::string& problem) {
              auto parameter = ActualParameterFactory::GetActualParameterForListOfStruct(
                  a.type.element, v.asString());
              if (!parameter) {
                  problem = "\"" + v.asString() + "\" is no list of " + a.type.element;
              }
              return parameter;
          }}},
    };
    static const KindRow none{noParameter, noParameter};
    auto found = rows.find(kind);
    return found == rows.end() ? none : found->second;
}

std::string describeCurrent() {
    const ExceptionDescriber::Description description = ExceptionDescriber::describeCurrent();
    if (description.category == ExceptionDescriber::Category::Unknown) {
        return "an unknown exception";
    }
    return "an exception: " + description.text;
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
        const KindRow& row = rowOf(argument.type.kind);
        return argument.type.list ? row.list(argument, value, problem)
                                  : row.scalar(argument, value, problem);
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

std::string ValueCodec::secureText(const std::shared_ptr<ReturnValue>& value) const {
    if (!revealSecrets_) {
        return "********";
    }
    return ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString(value);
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
        case Kind::Object:
            if (!dynamic_cast<UntypedObjectReturnValue*>(value.get()))
                return mismatch();
            return objectToBus(value, failure);
        default: {
            auto text = textToBus(type, value, failure);
            if (!text && !failure.name)
                return mismatch();
            return text;
        }
    }
}

// Texts: strings, secure strings, enumeration names and structure texts. A text holding a NUL
// byte cannot travel and is refused instead of being cut.
std::optional<BusValue> ValueCodec::textToBus(const BusType& type,
                                              const std::shared_ptr<ReturnValue>& value,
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
                text = secureText(value);
            break;
        case Kind::SecureText:
            if (secure)
                text = secureText(value);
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
