// Making a request parameter from the texts the shell was given.
#include "ParameterMaker.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "SecretText.h"
#include "host/HostSession.h"
#include "reflection/BuiltinType.h"
#include "reflection/FormalParameter.h"
#include "reflection/TypeCatalogue.h"
#include "reflection/TypeDescription.h"

namespace PlexaShell {

using namespace PlexaUnified;

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The range a whole-number type takes, for a value it could not be made from; empty for others.
std::string rangeOf(const std::string& type) {
    const std::string element =
        startsWith(type, "list(") && type.back() == ')' ? type.substr(5, type.size() - 6) : type;
    if (element == "int" || element == "long")
        return "\"" + element + "\" takes whole numbers from " +
               std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
               std::to_string(std::numeric_limits<std::int32_t>::max()) +
               (element == "long" ? " (32 bits)" : "");
    if (element == "unsigned int")
        return "\"unsigned int\" takes whole numbers from 0 to " +
               std::to_string(std::numeric_limits<std::uint32_t>::max());
    if (element == "long long")
        return "\"long long\" takes whole numbers from " +
               std::to_string(std::numeric_limits<long long>::min()) + " to " +
               std::to_string(std::numeric_limits<long long>::max());
    return {};
}

// A built-in list whose elements are separated by ';' (and so cannot hold a '|').
bool isValueList(const TypeDescription& type) {
    return type.kind == TypeKind::BuiltinList && type.builtin && type.builtin->separator == ';';
}

// A value of a built-in list whose separator is wrong for its element type, or nothing.
std::optional<std::string> separatorProblem(const ParameterText& text) {
    const TypeDescription type = TypeCatalogue::describe(text.type);
    if (!isValueList(type))
        return std::nullopt;
    if (text.value.find('|') != std::string::npos)
        return "the elements of a \"" + text.type + "\" value are separated by ';', not '|' (\"" +
               text.value + "\")";
    if (type.builtin->name == "char") {
        std::string::size_type start = 0;
        for (;;) {
            const auto end = text.value.find(';', start);
            const auto length = (end == std::string::npos ? text.value.size() : end) - start;
            if (length > 1)
                return "the elements of a \"" + text.type +
                       "\" value are single characters separated "
                       "by ';' (\"" +
                       text.value + "\")";
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    return std::nullopt;
}

}  // namespace

Result<std::shared_ptr<FormalParameter>> ParameterMaker::make(const ParameterText& text,
                                                              const std::string& where) const {
    const std::string suffix = where.empty() ? "" : " (" + where + ")";
    if (auto problem = separatorProblem(text))
        return Failure::badInput(*problem + suffix);
    auto formal = host_.makeParameter(text.type, text.name, text.value);
    if (formal.ok())
        return formal.value;
    const std::string shown = SecretText::shownValue(text.type, text.value);
    std::string message =
        "cannot make a parameter of type \"" + text.type + "\" from the value " + shown + suffix;
    const std::string range = rangeOf(text.type);
    if (!range.empty())
        message += ": " + range;
    std::vector<std::string> notes;
    if (text.type == "object")
        notes.push_back(
            "\"object\" takes the GUID of a business object remembered in this session");
    return Failure::badInput(message, notes);
}

}  // namespace PlexaShell
