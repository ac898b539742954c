// The escaped text form of structures registered with fields.
#include "reflection/FieldText.h"

namespace PlexaUnified {

namespace {

bool needsEscape(char c) {
    return c == '\\' || c == ',' || c == ';' || c == '|';
}

}  // namespace

std::string FieldText::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (needsEscape(c))
            out += '\\';
        out += c;
    }
    return out;
}

std::string FieldText::join(const std::vector<std::string>& pieces, char separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i != 0)
            out += separator;
        out += escape(pieces[i]);
    }
    return out;
}

std::optional<std::vector<std::string>> FieldText::split(std::string_view text, char separator,
                                                         bool unescape) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 == text.size())
                return std::nullopt;
            if (!unescape)
                pieces.back() += c;
            pieces.back() += text[++i];
        } else if (c == separator) {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return pieces;
}

}  // namespace PlexaUnified
