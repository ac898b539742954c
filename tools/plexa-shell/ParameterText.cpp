// Parsing the parameter texts the shell accepts on its command line.
#include "ParameterText.h"

#include "SecretText.h"

namespace PlexaShell {

namespace {

// The position of the first colon that is not part of "::", or npos.
std::string::size_type findSingleColon(const std::string& text, std::string::size_type from) {
    // In "std::string:name" the pair at 3 and 4 is skipped and 11 is returned. In "a:::b" the
    // first two colons form the pair and the third, at 3, is the result.
    for (auto i = from; i < text.size(); ++i) {
        if (text[i] != ':')
            continue;
        if (i + 1 < text.size() && text[i + 1] == ':') {
            ++i;  // skip the pair
            continue;
        }
        return i;
    }
    return std::string::npos;
}

}  // namespace

Result<ParameterText> ParameterText::parseOption(const std::string& text) {
    const std::string shown = "\"" + SecretText::maskParameter(text) + "\"";
    auto error = [](std::string message) { return Failure::badInput("malformed -p: " + message); };
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        return error("expected METHOD=TYPE:NAME:VALUE, found no '=' in " + shown);
    }
    ParameterText parameter;
    parameter.method = text.substr(0, equals);
    if (parameter.method.empty()) {
        return error("expected METHOD=TYPE:NAME:VALUE, the method name before '=' is empty in " +
                     shown);
    }
    const std::string rest = text.substr(equals + 1);
    const auto typeEnd = findSingleColon(rest, 0);
    if (typeEnd == std::string::npos) {
        return error("expected METHOD=TYPE:NAME:VALUE, found no ':' after the type in " + shown);
    }
    const auto nameEnd = rest.find(':', typeEnd + 1);
    if (nameEnd == std::string::npos) {
        return error("expected METHOD=TYPE:NAME:VALUE, found no ':' after the name in " + shown);
    }
    parameter.type = rest.substr(0, typeEnd);
    parameter.name = rest.substr(typeEnd + 1, nameEnd - typeEnd - 1);
    parameter.value = rest.substr(nameEnd + 1);
    if (parameter.type.empty()) {
        return error("expected METHOD=TYPE:NAME:VALUE, the type is empty in " + shown);
    }
    return parameter;
}

Result<ParameterText> ParameterText::parseTypedValue(const std::string& text) {
    const auto typeEnd = findSingleColon(text, 0);
    if (typeEnd == std::string::npos || typeEnd == 0) {
        return Failure::badInput("malformed value: expected TYPE:VALUE, found \"" +
                                 SecretText::maskTypedValue(text) + "\"");
    }
    ParameterText parameter;
    parameter.type = text.substr(0, typeEnd);
    parameter.value = text.substr(typeEnd + 1);
    return parameter;
}

}  // namespace PlexaShell
