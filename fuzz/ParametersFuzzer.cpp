// Fuzz target: GetFormalParameterFromStrings with arbitrary type, name and value texts.
//
// Input: the type text, a line feed, the name, a line feed, the value (which may hold further
// line feeds). An enumeration, a structure and list factories for both are registered, the
// structure's and the list-of-structures' factories throwing on some texts the way a plug-in's
// parser may. The call must never throw; a parameter of a built-in type carries the type text
// and name given.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BuiltInTypeNames.h"
#include "FuzzSupport.h"
#include "foundation/SecureString.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/FormalParameter.h"
#include "reflection/Long.h"
#include "reflection/ToFormalParameterConversions.h"

using namespace PlexaUnified;
using plexafuzz::check;

namespace {

std::shared_ptr<FormalParameter> makeInt(const std::string& type, std::string value) {
    return std::make_shared<ActualParameter<int>>(type, "fuzz", static_cast<int>(value.size()));
}

// A text value that throws when it holds a "!", as a strict plug-in parser would.
std::shared_ptr<FormalParameter> makeStrict(const std::string& type, std::string value) {
    if (value.find('!') != std::string::npos)
        throw std::runtime_error("refused");
    return std::make_shared<ActualParameter<std::string>>(type, "fuzz", value);
}

bool registerFactories() {
    plexafuzz::quietLogging();
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum(
        "Presence", [](std::string v) -> std::shared_ptr<FormalParameter> {
            if (v != "Online" && v != "Away")
                return nullptr;
            return makeInt("Presence", v);
        });
    ActualParameterFactory::AddActualParameterFactoryMethodForStruct(
        "Point", [](std::string v) { return makeStrict("Point", v); });
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfEnum(
        "Presence", [](std::string v) { return makeInt("list(Presence)", v); });
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfStruct(
        "Point", [](std::string v) { return makeStrict("list(Point)", v); });
    return true;
}

// The number of elements of a built-in list parameter, or -1 when `parameter` is none.
template <typename T>
long listSize(const std::shared_ptr<FormalParameter>& parameter) {
    auto list =
        std::dynamic_pointer_cast<ActualParameter<std::shared_ptr<std::vector<T>>>>(parameter);
    if (!list)
        return -1;
    auto values = list->getParameterValue();
    check(values != nullptr, "a list parameter holds a list");
    return static_cast<long>(values->size());
}

long anyListSize(const std::shared_ptr<FormalParameter>& parameter) {
    for (long size :
         {listSize<int>(parameter), listSize<unsigned int>(parameter), listSize<float>(parameter),
          listSize<bool>(parameter), listSize<Long>(parameter), listSize<char>(parameter),
          listSize<std::string>(parameter), listSize<std::wstring>(parameter),
          listSize<plexa::SecureString>(parameter), listSize<long long>(parameter)}) {
        if (size >= 0)
            return size;
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const bool registered = registerFactories();
    (void)registered;

    std::vector<std::string> parts = plexafuzz::lines(data, size);
    std::string type = parts[0];
    std::string name = parts.size() > 1 ? parts[1] : "";
    std::string value;
    for (size_t i = 2; i < parts.size(); ++i) {
        if (i != 2)
            value.push_back('\n');
        value += parts[i];
    }

    auto objects =
        std::make_shared<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>();
    auto callbacks = std::make_shared<std::map<std::string, std::shared_ptr<UnifiedCallback>>>();
    std::shared_ptr<FormalParameter> parameter;
    try {
        parameter =
            ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings(
                type, name, value, objects, callbacks);
    } catch (...) {
        plexafuzz::fail("GetFormalParameterFromStrings threw");
    }

    bool builtIn = false;
    for (const auto& known : plexatest::builtInTypeNames())
        builtIn = builtIn || known == type;
    if (builtIn && parameter) {
        check(parameter->getParameterType() == type, "a built-in parameter keeps the type text");
        check(parameter->getParameterName() == name, "a built-in parameter keeps the name");
    }
    // A built-in list has one element per piece of the value between separators.
    if (builtIn && parameter && type.rfind("list(", 0) == 0) {
        const bool text =
            type.find("string") != std::string::npos || type.find("String") != std::string::npos;
        const char separator = text ? '|' : ';';
        long pieces = 1;
        for (char c : value)
            pieces += c == separator ? 1 : 0;
        check(anyListSize(parameter) == pieces, "a list has one element per piece");
    }
    if (!builtIn && type != "Presence" && type != "Point" && type.rfind("list(", 0) != 0)
        check(parameter == nullptr, "an unknown type name gives no parameter");
    return 0;
}
