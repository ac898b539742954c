// trimmed: a text without the blanks at its two ends.
#pragma once

#include <string>

namespace PlexaUnified::Bus::detail {

// `text` without the leading and trailing characters found in `blanks`; empty when it holds
// nothing else.
inline std::string trimmed(const std::string& text, const char* blanks) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace PlexaUnified::Bus::detail
