// TovikCoreUtils string helpers.
#include "TovikCoreUtils/StringUtils.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace TovikCoreUtils {
namespace {

// Converts between text and numbers, truth values and wide strings, and compares and splits texts,
// all without shared state. The public number parsers go through parseNumber, which fixes the
// error rules in one place, while integerText and floatText write the opposite direction. Decoding
// in toWideString and encoding in appendUtf8 both put U+FFFD in place of what is not a valid code
// point. Case folding touches only A to Z, so it does not depend on the locale.
char lowerAscii(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Parses the whole text as a number of type T; throws on anything else.
template <typename T>
T parseNumber(const std::string& text, const char* what) {
    std::string_view view(text);
    // std::from_chars accepts no leading plus, so one is dropped: "+5" parses as "5". "+-5" and
    // "++5" keep theirs and are refused; otherwise "+-5" would pass as -5.
    if (view.size() > 1 && view.front() == '+' && view[1] != '-' && view[1] != '+')
        view.remove_prefix(1);
    T value{};
    const char* first = view.data();
    const char* last = view.data() + view.size();
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>) {
        result = std::from_chars(first, last, value, std::chars_format::general);
    } else {
        result = std::from_chars(first, last, value, 10);
    }
    // The syntax test comes before the range test. On overflow from_chars still moves ptr past the
    // whole number, so for a 32-bit type "99999999999" reaches the range test below, while
    // "99999999999x" stops short of last and is reported as not a number.
    if (view.empty() || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) ||
        result.ptr != last) {
        throw std::invalid_argument(std::string(what) + ": not a number: \"" + text + "\"");
    }
    if (result.ec == std::errc::result_out_of_range) {
        throw std::out_of_range(std::string(what) + ": out of range: \"" + text + "\"");
    }
    return value;
}

template <typename T>
std::string integerText(T value) {
    // The longest 64-bit decimal text has 20 characters, so the buffer suffices and the error code
    // needs no test. to_chars writes no terminator; result.ptr marks the end.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename T>
std::string floatText(T value) {
    // Without a precision, to_chars picks the shortest text that reads back to the same value, at
    // most 24 characters for a double.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Puts the high bits in the lead byte and six bits in each following byte. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp) {
    // Surrogates and values above U+10FFFF have no UTF-8 form. A negative wchar_t arrives here as
    // a large unsigned value and is replaced too.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

int toInt(const std::string& text) {
    return parseNumber<std::int32_t>(text, "toInt");
}

unsigned int toUnsignedInt(const std::string& text) {
    return parseNumber<std::uint32_t>(text, "toUnsignedInt");
}

// Catches everything, since an exception leaving a noexcept function would end the process.
unsigned int toUnsignedInt(const std::string& text, unsigned int fallback) noexcept {
    try {
        return toUnsignedInt(text);
    } catch (...) {
        return fallback;
    }
}

std::int32_t toLong(const std::string& text) {
    return parseNumber<std::int32_t>(text, "toLong");
}

long long toLongLong(const std::string& text) {
    return parseNumber<long long>(text, "toLongLong");
}

float toFloat(const std::string& text) {
    return parseNumber<float>(text, "toFloat");
}

bool toBool(const std::string& text) {
    if (text == "1" || caseInsensitiveStringEquals(text, "true"))
        return true;
    if (text == "0" || caseInsensitiveStringEquals(text, "false"))
        return false;
    throw std::invalid_argument("toBool: not a boolean: \"" + text + "\"");
}

std::wstring toWideString(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // The lead byte fixes the sequence length. C0 and C1 could only start overlong forms, and
        // F5 and above only values past U+10FFFF, so they fall to the last branch along with stray
        // continuation bytes.
        const unsigned char b = bytes[i];
        std::uint32_t cp = 0;
        size_t length = 0;
        // Smallest code point that needs this length. E0 80 80 decodes to 0, below 0x800, and is
        // refused as overlong.
        std::uint32_t minimum = 0;
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F, length = 2, minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F, length = 3, minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07, length = 4, minimum = 0x10000;
        } else {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        // k counts the bytes accepted so far and stops at the first one that is no continuation
        // byte, or at the end of the text.
        size_t k = 1;
        for (; k < length && i + k < n && (bytes[i + k] & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        if (k < length || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Invalid or truncated sequence: one replacement for the bytes examined so far.
            out += L'\xFFFD';
            // A truncated sequence skips only the k bytes that matched, so the byte that broke it
            // is decoded afresh: E2 82 41 gives U+FFFD and then "A". As k is at least 1, the loop
            // always advances.
            i += (k < length) ? k : length;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += length;
    }
    return out;
}

std::string toString(int value) {
    return integerText(value);
}
std::string toString(unsigned int value) {
    return integerText(value);
}
std::string toString(long value) {
    return integerText(value);
}
std::string toString(unsigned long value) {
    return integerText(value);
}
std::string toString(long long value) {
    return integerText(value);
}
std::string toString(unsigned long long value) {
    return integerText(value);
}
std::string toString(float value) {
    return floatText(value);
}
std::string toString(double value) {
    return floatText(value);
}
std::string toString(bool value) {
    return value ? "true" : "false";
}

std::string toString(const std::wstring& value) {
    std::string out;
    out.reserve(value.size());
    // Each wchar_t is taken as a whole code point; surrogate pairs are not joined, and each half
    // becomes U+FFFD.
    for (wchar_t c : value)
        appendUtf8(out, static_cast<std::uint32_t>(c));
    return out;
}

std::string toString(const std::string& value) {
    return value;
}
std::string toString(const char* value) {
    return value ? std::string(value) : std::string();
}

bool caseInsensitiveStringEquals(const std::string& a, const std::string& b) noexcept {
    // Folding never changes a length, so texts of different size are refused without looking at
    // their bytes.
    return a.size() == b.size() && caseInsensitiveStringCompare(a, b) == 0;
}

int caseInsensitiveStringCompare(const std::string& a, const std::string& b) noexcept {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whatever the sign of char.
        // Folding to lower case puts "_" (0x5F) before the letters.
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // One text is a prefix of the other here, and the shorter sorts first.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void split(const std::string& text, std::vector<std::string>& pieces, char delimiter) {
    // The same pieces as the text-delimiter form, without building a delimiter text, searching
    // for a text, or making each piece twice (substr, then a move into the list).
    pieces.clear();
    size_t start = 0;
    while (true) {
        const size_t at = text.find(delimiter, start);
        if (at == std::string::npos) {
            // After a trailing delimiter start equals the text's size, which is still a valid
            // position and yields the final empty piece.
            pieces.emplace_back(text, start);
            return;
        }
        pieces.emplace_back(text, start, at - start);
        start = at + 1;
    }
}

void split(const std::string& text, std::vector<std::string>& pieces,
           const std::string& delimiter) {
    // The text must not be an element of pieces, because it is read after this call.
    pieces.clear();
    // An empty delimiter would be found at start each time and the loop would never advance.
    if (delimiter.empty()) {
        pieces.push_back(text);
        return;
    }
    size_t start = 0;
    while (true) {
        const size_t at = text.find(delimiter, start);
        if (at == std::string::npos) {
            pieces.emplace_back(text, start);
            return;
        }
        pieces.emplace_back(text, start, at - start);
        // Matches do not overlap: "aaa" split at "aa" gives "" and "a".
        start = at + delimiter.size();
    }
}

}  // namespace TovikCoreUtils
