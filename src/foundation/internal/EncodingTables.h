// Compile-time helpers shared by the Base64 encodings: the alphabets and their decoding tables.
#pragma once

#include <array>
#include <cstddef>

namespace plexa::detail {

inline constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr char kBase64urlAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Value of a byte that is neither an alphabet character nor "=".
inline constexpr unsigned char kNotInAlphabet = 255;

// The decoding table of a 64-character alphabet: each character's value, 0 for "=", 255 else.
constexpr std::array<unsigned char, 256> makeDecodeTable(const char (&alphabet)[65]) {
    std::array<unsigned char, 256> table{};
    for (auto& entry : table)
        entry = kNotInAlphabet;
    for (std::size_t value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(alphabet[value])] = static_cast<unsigned char>(value);
    table[static_cast<unsigned char>('=')] = 0;
    return table;
}

}  // namespace plexa::detail
