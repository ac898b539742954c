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

template <typename T>
T fromText(const std::string& text);
template <>
std::string fromText(const std::string& text) {
    return text;
}
template <>
std::wstring fromText(const std::string& text) {
    return TovikCoreUtils::toWideString(text);
}
template <>
plexa::SecureString fromText(const std::string& text) {
    return plexa::SecureString(text);
}

template <typename T, typename Wire>
Parameter numberValue(const BusArgument& argument, const BusValue& value, std::string&) {
    return made(argument, static_cast<T>(wireOf<Wire>(value)));
}

template <typename T, typename Wire>
Parameter numberValues(const BusArgument& argument, const BusValue& value, std::string&) {
    return numberList<T, Wire>(argument, value, [](Wire wire) { return static_cast<T>(wire); });
}

Parameter floatValue(const BusArgument& argument, const BusValue& value, std::string& problem) {
    if (!inFloatRange(value.asDouble())) {
        problem = "the value is out of the range of float";
        return nullptr;
    }
    return made(argument, static_cast<float>(value.asDouble()));
}

Parameter floatValues(const BusArgument& argument, const BusValue& value, std::string& problem) {
    bool inRange = true;
    auto list = numberList<float, double>(argument, value, [&inRange](double d) {
        inRange = inRange && inFloatRange(d);
        return static_cast<float>(d);
    });
    if (!inRange) {
        problem = "an element is out of the range of float";
        return nullptr;
    }
    return list;
}

template <typename T>
Parameter textValue(const BusArgument& argument, const BusValue& value, std::string&) {
    return made(argument, fromText<T>(value.asString()));
}

template <typename T>
Parameter textValues(const BusArgument& argument, const BusValue& value, std::string&) {
    auto list = std::make_shared<std::vector<T>>();
    list->reserve(value.children().size());
    for (const BusValue& child : value.children()) {
        list->push_back(fromText<T>(child.asString()));
    }
    return made(argument, std::move(list));
}

Parameter enumValue(const BusArgument& argument, const BusValue& value, std::string& problem) {
    const std::string& element = argument.type.element;
    auto parameter = ActualParameterFactory::GetActualParameterForEnum(element, value.asString());
    if (!parameter) {
        problem = "\"" + value.asString() + "\" is no value of " + element;
    }
    return parameter;
}

// Plug-in lists of enumeration values read the names joined by ";", as the framework's own lists
// of non-text values.
Parameter enumValues(const BusArgument& argument, const BusValue& value, std::string& problem) {
    const std::string& element = argument.type.element;
    std::string text;
    for (std::size_t i = 0; i < value.children().size(); ++i) {
        const std::string& item = value.children()[i].asString();
        if (item.find(';') != std::string::npos) {
            problem = "\"" + item + "\" is no value of " + element;
            return nullptr;
        }
        text += (i ? ";" : "") + item;
    }
    auto parameter = ActualParameterFactory::GetActualParameterForListOfEnum(element, text);
    if (!parameter) {
        problem = "the list is no list of " + element;
    }
    return parameter;
}

Parameter structValue(const BusArgument& argument, const BusValue& value, std::string& problem) {
    const std::string& element = argument.type.element;
    auto parameter = ActualParameterFactory::GetActualParameterForStruct(element, value.asString());
    if (!parameter) {
        problem = "\"" + value.asString() + "\" is no " + element;
    }
    return parameter;
}

Parameter structValues(const BusArgument& argument, const BusValue& value, std::string& problem) {
    const std::string& element = argument.type.element;
    auto parameter =
        ActualParameterFactory::GetActualParameterForListOfStruct(element, value.asString());
    if (!parameter) {
        problem = "\"" + value.asString() + "\" is no list of " + element;
    }
    return parameter;
}

using Maker = Parameter (*)(const BusArgument&, const BusValue&, std::string&);

Parameter noParameter(const BusArgument& argument, const BusValue&, std::string& problem) {
    problem = argument.type.problem();
    return nullptr;
}

// One row per kind: the scalar parameter and the list parameter made from a bus value. Business
// objects need the object table: the codec makes those itself.
struct KindRow {
    Maker scalar;
    Maker list;
};

const std::map<Kind, KindRow> kRows = {
    {Kind::Bool, {numberValue<bool, std::int32_t>, numberValues<bool, std::int32_t>}},
    {Kind::Char, {numberValue<char, std::uint8_t>, numberValues<char, std::uint8_t>}},
    {Kind::Int, {numberValue<int, std::int32_t>, numberValues<int, std::int32_t>}},
    {Kind::Long, {numberValue<Long, std::int32_t>, numberValues<Long, std::int32_t>}},
    {Kind::UnsignedInt,
     {numberValue<unsigned int, std::uint32_t>, numberValues<unsigned int, std::uint32_t>}},
    {Kind::LongLong, {numberValue<long long, std::int64_t>, numberValues<long long, std::int64_t>}},
    {Kind::Float, {floatValue, floatValues}},
    {Kind::Text, {textValue<std::string>, textValues<std::string>}},
    {Kind::WideText, {textValue<std::wstring>, textValues<std::wstring>}},
    {Kind::SecureText, {textValue<plexa::SecureString>, textValues<plexa::SecureString>}},
    {Kind::Enumeration, {enumValue, enumValues}},
    {Kind::Structure, {structValue, structValues}},
};

}  // namespace

std::shared_ptr<FormalParameter> make(const BusArgument& argument, const BusValue& value,
                                      std::string& problem) {
    auto row = kRows.find(argument.type.kind);
    if (row == kRows.end()) {
        return noParameter(argument, value, problem);
    }
    return argument.type.list ? row->second.list(argument, value, problem)
                              : row->second.scalar(argument, value, problem);
}

}  // namespace PlexaUnified::Bus::ParameterRows
