// The reader of members' parameter texts.
#include "reflection/MemberParameterText.h"

#include <utility>

namespace PlexaUnified {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The piece without blanks at its ends and with every inner run of blanks made one space.
std::string collapsed(std::string_view piece) {
    std::string out;
    bool pendingBlank = false;
    for (char c : piece) {
        if (isBlank(c)) {
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank)
            out += ' ';
        pendingBlank = false;
        out += c;
    }
    return out;
}

MemberParameterText::Result unreadable(MemberParameterText::Result result) {
    result.readable = false;
    result.parameters.clear();
    return result;
}

}  // namespace

MemberParameterText::Result MemberParameterText::parse(std::string_view text) {
    Result result;
    result.text = std::string(text);
    if (collapsed(text).empty())
        return result;

    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0)
                return unreadable(std::move(result));
        } else if (c == ',' && depth == 0) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (depth != 0)
        return unreadable(std::move(result));
    pieces.push_back(text.substr(start));

    for (std::string_view raw : pieces) {
        const std::string piece = collapsed(raw);
        const auto space = piece.find_last_of(' ');
        if (space == std::string::npos)
            return unreadable(std::move(result));
        ParameterSignature parameter{piece.substr(0, space), piece.substr(space + 1)};
        if (parameter.name.find_first_of("()") != std::string::npos)
            return unreadable(std::move(result));
        result.parameters.push_back(std::move(parameter));
    }
    return result;
}

}  // namespace PlexaUnified
