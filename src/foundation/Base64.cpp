// Base64 encoding and strict decoding built on the alphabets of plexa::Encoding.
#include "foundation/Base64.h"

#include <cstddef>
#include <cstdint>

namespace plexa {
namespace {

constexpr unsigned char kNotInAlphabet = 255;

// Number of padding units (0, 1 or 2) at the end of `text`, all written as `padding`, with the
// text that is left before them; -1 when there are more than two.
int countTrailingPadding(std::string_view& text, const std::string& padding) {
    if (padding.empty())
        return 0;
    int count = 0;
    while (text.size() >= padding.size() && text.substr(text.size() - padding.size()) == padding) {
        text.remove_suffix(padding.size());
        if (++count > 2)
            return -1;
    }
    return count;
}

}  // namespace

std::string base64Encode(std::string_view bytes, const Encoding& encoding) {
    const char* alphabet = encoding.getAlphabet();
    const std::string& padding = encoding.getPadding();
    const std::size_t wholeGroups = bytes.size() / 3;
    const std::size_t rest = bytes.size() % 3;

    std::string text;
    text.reserve(wholeGroups * 4 + (rest != 0 ? 4 + 2 * padding.size() : 0));
    auto byteAt = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += alphabet[group >> 6 & 63];
        text += alphabet[group & 63];
    }
    if (rest == 1) {
        const std::uint32_t group = byteAt(i) << 16;
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += padding;
        text += padding;
    } else if (rest == 2) {
        const std::uint32_t group = byteAt(i) << 16 | byteAt(i + 1) << 8;
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += alphabet[group >> 6 & 63];
        text += padding;
    }
    return text;
}

std::optional<std::string> base64Decode(std::string_view text, const Encoding& encoding) {
    const unsigned char* table = encoding.getDecodeTable();

    // Strip the padding: the written form first, then (if different) the plain character.
    std::string_view body = text;
    int paddings = countTrailingPadding(body, encoding.getPadding());
    if (paddings == 0 && encoding.getPlainPadding() != encoding.getPadding())
        paddings = countTrailingPadding(body, encoding.getPlainPadding());
    if (paddings < 0)
        return std::nullopt;

    // Whole groups of four once the paddings count as characters again.
    if ((body.size() + static_cast<std::size_t>(paddings)) % 4 != 0)
        return std::nullopt;

    std::string bytes;
    bytes.reserve(body.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int sextets = 0;
    for (const char c : body) {
        // "=" has value 0 in the table, but inside the body it is not an alphabet character.
        const unsigned char value = table[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet || c == '=')
            return std::nullopt;
        group = group << 6 | value;
        if (++sextets == 4) {
            bytes += static_cast<char>(group >> 16 & 0xFF);
            bytes += static_cast<char>(group >> 8 & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            sextets = 0;
        }
    }
    if (sextets == 2) {  // two paddings: one byte, the low 4 bits must be unused
        if ((group & 0x0F) != 0)
            return std::nullopt;
        bytes += static_cast<char>(group >> 4 & 0xFF);
    } else if (sextets == 3) {  // one padding: two bytes, the low 2 bits must be unused
        if ((group & 0x03) != 0)
            return std::nullopt;
        bytes += static_cast<char>(group >> 10 & 0xFF);
        bytes += static_cast<char>(group >> 2 & 0xFF);
    }
    return bytes;
}

}  // namespace plexa
