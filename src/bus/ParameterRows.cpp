// ParameterRows: the parameters of the value kinds, one row per kind.
#include "bus/internal/ParameterRows.h"

#include <cfloat>
#include <cmath>
#include <map>

#include "TovikCoreUtils/StringUtils.h"
#include "foundation/SecureString.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/FormalParameter.h"
#include "reflection/Long.h"

namespace PlexaUnified::Bus::ParameterRows {

namespace {

using Kind = BusType::Kind;
using Parameter = std::shared_ptr<FormalParameter>;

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

}  // namespace

std::shared_ptr<FormalParameter> make(const BusArgument& argument, const BusValue& value,
                                      std::string& problem) {
    const KindRow& row = rowOf(argument.type.kind);
    return argument.type.list ? row.list(argument, value, problem)
                              : row.scalar(argument, value, problem);
}

}  // namespace PlexaUnified::Bus::ParameterRows
