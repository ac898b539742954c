// Keeping secure-string values out of what the shell shows and keeps.
#include "SecretText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "CommandParser.h"

namespace PlexaShell {

namespace {

const std::string kSecureType = "securestring";

// The built-in type names whose values hold no secret, and their list forms' element names.
constexpr std::array<std::string_view, 11> kShownElementTypes{
    "int",    "unsigned int", "float",   "bool",         "long",     "char",
    "string", "std::string",  "wstring", "std::wstring", "long long"};
constexpr std::array<std::string_view, 3> kShownReferenceTypes{"object", "null", "callback"};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The position of the first colon that is not part of "::", or npos: where a type name ends.
std::size_t findSingleColon(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ':')
            continue;
        if (i + 1 < text.size() && text[i + 1] == ':') {
            ++i;
            continue;
        }
        return i;
    }
    return std::string::npos;
}

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Where the secure-string type named at `pos` ends (past a closing ')' of a list).
std::size_t typeEnd(const std::string& text, std::size_t pos) {
    std::size_t end = pos + kSecureType.size();
    if (end < text.size() && text[end] == ')')
        ++end;
    return end;
}

// A word of unknown role that names a secure-string type: everything after the type (or after
// a parameter name that follows it) is masked.
std::string maskAfterSecureType(const std::string& word) {
    const auto pos = lowered(word).find(kSecureType);
    if (pos == std::string::npos)
        return word;
    const std::size_t end = typeEnd(word, pos);
    if (end >= word.size())
        return word;  // the type alone, no value
    if (word[end] != ':')
        return word.substr(0, end) + SecretText::kMask;
    const std::string before = lowered(word.substr(0, pos));
    const bool typeFirst =
        before.empty() || before == "list(" || before == "plexa::" || before == "list(plexa::";
    if (!typeFirst) {
        const auto nameEnd = word.find(':', end + 1);
        if (nameEnd != std::string::npos)
            return word.substr(0, nameEnd + 1) + SecretText::kMask;
    }
    return word.substr(0, end + 1) + SecretText::kMask;
}

bool needsQuotes(const std::string& word) {
    return word.empty() || word.find_first_of(" \t\"'\\#") != std::string::npos;
}

std::string quoted(const std::string& word) {
    std::string text = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + "\"";
}

// The words of a line, reading an unbalanced quote as closed at the end of the line.
std::optional<std::vector<std::string>> wordsOf(const std::string& line) {
    for (const char* closing : {"", "\"", "'"}) {
        auto words = CommandParser::splitWords(line + closing);
        if (words)
            return std::move(*words);
    }
    return std::nullopt;
}

}  // namespace

bool SecretText::namesSecureString(const std::string& type) {
    return lowered(type).find(kSecureType) != std::string::npos;
}

bool SecretText::showsValue(const std::string& type) {
    const std::string_view name(type);
    if (std::find(kShownElementTypes.begin(), kShownElementTypes.end(), name) !=
            kShownElementTypes.end() ||
        std::find(kShownReferenceTypes.begin(), kShownReferenceTypes.end(), name) !=
            kShownReferenceTypes.end())
        return true;
    if (name.size() > 6 && name.substr(0, 5) == "list(" && name.back() == ')') {
        const std::string_view element = name.substr(5, name.size() - 6);
        return std::find(kShownElementTypes.begin(), kShownElementTypes.end(), element) !=
               kShownElementTypes.end();
    }
    return false;
}

std::string SecretText::shownValue(const std::string& type, const std::string& value) {
    return showsValue(type) ? "\"" + value + "\"" : std::string(kMask);
}

std::string SecretText::maskParameter(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        // No method: which field is the value cannot be told; only the first field stays.
        const auto colon = text.find(':');
        if (colon == std::string::npos)
            return text.empty() ? text : kMask;
        return colon + 1 < text.size() ? text.substr(0, colon + 1) + kMask : text;
    }
    const std::string rest = text.substr(equals + 1);
    if (rest.empty())
        return text;
    const auto typeEnd = findSingleColon(rest);
    if (typeEnd == std::string::npos)
        return showsValue(rest) ? text : text.substr(0, equals + 1) + kMask;
    if (showsValue(rest.substr(0, typeEnd)))
        return text;
    // Keep the name when a colon ends it; with none, what follows the type may be the value.
    const auto nameEnd = rest.find(':', typeEnd + 1);
    const std::size_t kept = (nameEnd == std::string::npos ? typeEnd : nameEnd) + 1;
    if (kept >= rest.size())
        return text;
    return text.substr(0, equals + 1) + rest.substr(0, kept) + kMask;
}

std::string SecretText::maskTypedValue(const std::string& text) {
    const auto typeEnd = findSingleColon(text);
    if (typeEnd == std::string::npos)
        return text.empty() || showsValue(text) ? text : kMask;
    if (typeEnd + 1 >= text.size() || showsValue(text.substr(0, typeEnd)))
        return text;
    return text.substr(0, typeEnd + 1) + kMask;
}

std::string SecretText::maskWord(const std::string& word) {
    static constexpr std::string_view kLongOption = "--parameter=";
    if (startsWith(word, kLongOption))
        return std::string(kLongOption) + maskParameter(word.substr(kLongOption.size()));
    if (word.size() > 2 && startsWith(word, "-p"))
        return "-p" + maskParameter(word.substr(2));
    const auto equals = word.find('=');
    if (!word.empty() && word.front() != '-' && equals != std::string::npos && equals > 0 &&
        word.find('/') > equals)
        return maskParameter(word);  // a -p text, also one given without its option
    return maskAfterSecureType(word);
}

std::string SecretText::maskLine(const std::string& line) {
    auto words = wordsOf(line);
    if (!words) {
        // Not even a closed quote makes words of it: only the command word stays.
        const auto blank = line.find_first_of(" \t");
        return blank == std::string::npos ? std::string(kMask)
                                          : line.substr(0, blank) + " " + kMask;
    }
    std::vector<std::string> masked;
    masked.reserve(words->size());
    bool changed = false;
    bool parameterNext = false;
    bool setCommand = false;
    int positional = 0;
    for (const std::string& word : *words) {
        std::string shown;
        if (parameterNext) {
            shown = maskParameter(word);
            parameterNext = false;
        } else if (word == "-p" || word == "--parameter") {
            shown = word;
            parameterNext = true;
        } else if (!word.empty() && word.front() == '-') {
            shown = maskWord(word);
        } else {
            ++positional;
            if (positional == 1)
                setCommand = word == "set";
            // "set PATH VALUE": the third positional word is a typed value.
            shown = setCommand && positional == 3 ? maskTypedValue(word) : maskWord(word);
        }
        changed = changed || shown != word;
        masked.push_back(std::move(shown));
    }
    std::string text;
    if (changed) {
        for (const std::string& word : masked)
            text += (text.empty() ? "" : " ") + (needsQuotes(word) ? quoted(word) : word);
    } else {
        text = line;
    }
    for (auto& word : *words)
        wipe(word);
    for (auto& word : masked)
        wipe(word);
    return text;
}

void SecretText::wipe(std::string& text) noexcept {
    volatile char* data = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        data[i] = '\0';
    text.clear();
}

}  // namespace PlexaShell
