// Keeping secure-string values out of what the shell shows and keeps.
#include "SecretText.h"

#include <algorithm>
#include <cctype>

#include "CommandParser.h"

namespace PlexaShell {

namespace {

const std::string kSecureType = "securestring";

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Where the secure-string type named at `pos` ends (past a closing ')' of a list).
std::size_t typeEnd(const std::string& text, std::size_t pos) {
    std::size_t end = pos + kSecureType.size();
    if (end < text.size() && text[end] == ')')
        ++end;
    return end;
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

}  // namespace

bool SecretText::namesSecureString(const std::string& type) {
    return lowered(type).find(kSecureType) != std::string::npos;
}

std::string SecretText::maskWord(const std::string& word) {
    const auto pos = lowered(word).find(kSecureType);
    if (pos == std::string::npos)
        return word;
    const std::size_t end = typeEnd(word, pos);
    if (end >= word.size())
        return word;  // the type alone, no value
    if (word[end] != ':')
        return word.substr(0, end) + kMask;
    // "TYPE:VALUE" (set) when the word starts with the type; "METHOD=TYPE:NAME:VALUE" (-p), or a
    // malformed -p, otherwise: keep the name when a colon ends it.
    const std::string before = lowered(word.substr(0, pos));
    const bool typeFirst =
        before.empty() || before == "list(" || before == "plexa::" || before == "list(plexa::";
    if (!typeFirst) {
        const auto nameEnd = word.find(':', end + 1);
        if (nameEnd != std::string::npos)
            return word.substr(0, nameEnd + 1) + kMask;
    }
    return word.substr(0, end + 1) + kMask;
}

std::string SecretText::maskLine(const std::string& line) {
    const auto pos = lowered(line).find(kSecureType);
    if (pos == std::string::npos)
        return line;
    auto words = CommandParser::splitWords(line);
    if (!words)
        return line.substr(0, typeEnd(line, pos)) + kMask;
    std::string text;
    for (auto& word : *words) {
        const std::string masked = maskWord(word);
        text += (text.empty() ? "" : " ") + (needsQuotes(masked) ? quoted(masked) : masked);
        wipe(word);
    }
    return text;
}

void SecretText::wipe(std::string& text) noexcept {
    volatile char* data = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        data[i] = '\0';
    text.clear();
}

}  // namespace PlexaShell
