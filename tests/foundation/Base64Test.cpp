// Tests of the two Base64 alphabets and of the encoder and strict decoder built on them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/Base64Encoding.h"
#include "foundation/Base64urlEncoding.h"

namespace {

// The tests reach the two encodings through the Encoding base class, so one loop can run the same
// checks on both.
const plexa::Encoding& standard() {
    return plexa::Base64Encoding::instance();
}
const plexa::Encoding& urlSafe() {
    return plexa::Base64urlEncoding::instance();
}

TEST(Base64Encoding, AlphabetsAndPaddingTexts) {
    EXPECT_STREQ(standard().getAlphabet(),
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    EXPECT_STREQ(urlSafe().getAlphabet(),
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");

    EXPECT_EQ(standard().getPadding(), "=");
    EXPECT_EQ(standard().getPlainPadding(), "=");
    // Compares addresses: in the standard encoding both getters return the same string object. The
    // url-safe one needs two texts, because "%3D" is "=" in percent-encoded form.
    EXPECT_EQ(&standard().getPadding(), &standard().getPlainPadding());
    EXPECT_FALSE(standard().isUrlSafe());

    EXPECT_EQ(urlSafe().getPadding(), "%3D");
    EXPECT_EQ(urlSafe().getPlainPadding(), "=");
    EXPECT_TRUE(urlSafe().isUrlSafe());

    // One instance each for the process.
    EXPECT_EQ(&plexa::Base64Encoding::instance(), &plexa::Base64Encoding::instance());
    EXPECT_EQ(&plexa::Base64urlEncoding::instance(), &plexa::Base64urlEncoding::instance());
}

// 255 marks a byte that has no value. "=" maps to 0, the same as 'A', so the table alone cannot
// tell padding from data.
TEST(Base64Encoding, DecodeTablesInvertTheAlphabetsAndMapPaddingToZero) {
    for (const plexa::Encoding* encoding : {&standard(), &urlSafe()}) {
        SCOPED_TRACE(encoding->isUrlSafe() ? "url-safe" : "standard");
        const unsigned char* table = encoding->getDecodeTable();
        const char* alphabet = encoding->getAlphabet();
        for (int value = 0; value < 64; ++value)
            EXPECT_EQ(table[static_cast<unsigned char>(alphabet[value])], value) << alphabet[value];
        EXPECT_EQ(table[static_cast<unsigned char>('=')], 0);
        EXPECT_EQ(table[static_cast<unsigned char>(' ')], 255);
        // Counts the mapped bytes over the whole table, which finds stray entries the loop over
        // the alphabet would miss: 64 characters and "=" make 65.
        int mapped = 0;
        for (int byte = 0; byte < 256; ++byte)
            mapped += table[byte] != 255;
        EXPECT_EQ(mapped, 65);  // the alphabet and "="
    }
    struct Row {
        char c;
        int standardValue;
        int urlSafeValue;
    };
    // The last two characters of each alphabet are unknown to the other table. '%' has no value
    // even in the url-safe table, so "%3D" cannot be decoded character by character.
    const std::vector<Row> rows = {
        {'A', 0, 0},     {'Z', 25, 25},    {'a', 26, 26},   {'z', 51, 51},  {'0', 52, 52},
        {'9', 61, 61},   {'+', 62, 255},   {'/', 63, 255},  {'-', 255, 62}, {'_', 255, 63},
        {'%', 255, 255}, {'\0', 255, 255}, {'\n', 255, 255}};
    for (const Row& row : rows) {
        // Prints the code because some of the characters, such as the zero byte, cannot be shown.
        SCOPED_TRACE(std::string("character code ") + std::to_string(int(row.c)));
        EXPECT_EQ(standard().getDecodeTable()[static_cast<unsigned char>(row.c)],
                  row.standardValue);
        EXPECT_EQ(urlSafe().getDecodeTable()[static_cast<unsigned char>(row.c)], row.urlSafeValue);
    }
    EXPECT_EQ(standard().getDecodeTable()[0xFF], 255);
}

// One input with its expected text in both alphabets. For example, the bytes fb ff are the bits
// 111110 111111 1111, filled up with two zero bits to give 62, 63 and 60. That is "+/8" in the
// standard alphabet and "-_8" in the url-safe one, followed by one padding.
struct Vector {
    std::string bytes;
    std::string standardText;
    std::string urlSafeText;
};

// RFC 4648 section 10, plus bytes that use the two alphabet-specific characters.
const std::vector<Vector> kVectors = {
    {"", "", ""},
    {"f", "Zg==", "Zg%3D%3D"},
    {"fo", "Zm8=", "Zm8%3D"},
    {"foo", "Zm9v", "Zm9v"},
    {"foob", "Zm9vYg==", "Zm9vYg%3D%3D"},
    {"fooba", "Zm9vYmE=", "Zm9vYmE%3D"},
    {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    {"\xfb\xff", "+/8=", "-_8%3D"},
    {std::string("\0\xf0\x3f", 3), "APA/", "APA_"},
};

TEST(Base64, EncodesAndDecodesTheReferenceVectors) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.standardText);
        EXPECT_EQ(plexa::base64Encode(v.bytes, standard()), v.standardText);
        EXPECT_EQ(plexa::base64Encode(v.bytes, urlSafe()), v.urlSafeText);
        EXPECT_EQ(plexa::base64Decode(v.standardText, standard()), v.bytes);
        EXPECT_EQ(plexa::base64Decode(v.urlSafeText, urlSafe()), v.bytes);
    }
    EXPECT_EQ(plexa::base64Encode("foobar"), "Zm9vYmFy");  // standard by default
}

// The encoder writes "%3D" for this alphabet, but the decoder also takes the plain "=".
TEST(Base64, UrlSafeDecodingAcceptsEitherPaddingText) {
    EXPECT_EQ(plexa::base64Decode("Zg==", urlSafe()), "f");
    EXPECT_EQ(plexa::base64Decode("Zg%3D%3D", urlSafe()), "f");
    EXPECT_EQ(plexa::base64Decode("Zm8=", urlSafe()), "fo");
    EXPECT_EQ(plexa::base64Decode("-_8=", urlSafe()), "\xfb\xff");
}

TEST(Base64, RoundTripsEveryByteValueAtEveryTailLength) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    for (const plexa::Encoding* encoding : {&standard(), &urlSafe()}) {
        // 256, 255 and 254 bytes leave 1, 0 and 2 bytes after the last whole group of three, so
        // the texts end with two, no and one padding.
        for (std::size_t length : {all.size(), all.size() - 1, all.size() - 2}) {
            // Cuts from the front, so 254 bytes begin at value 2; the full length covers the
            // values left out.
            const std::string bytes = all.substr(all.size() - length);
            SCOPED_TRACE(std::to_string(length) + (encoding->isUrlSafe() ? " url-safe" : ""));
            EXPECT_EQ(plexa::base64Decode(plexa::base64Encode(bytes, *encoding), *encoding), bytes);
        }
    }
}

TEST(Base64, DecodingRejectsMalformedText) {
    struct Row {
        const char* text;
        const plexa::Encoding* encoding;
        const char* why;
    };
    // In the last two rows the bits that belong to no byte are not zero. 'h' is 33, binary 100001,
    // and only its top two bits are used after one byte, so "Zh==" is refused while "Zg==", with
    // 'g' as 32, is accepted. Without this rule several texts would decode to the same bytes.
    const std::vector<Row> rows = {
        {"Zg", &standard(), "padding left out"},
        {"Zg=", &standard(), "one padding short"},
        {"Zm9vY", &standard(), "length not a multiple of four"},
        {"Z===", &standard(), "three paddings"},
        {"====", &standard(), "only paddings"},
        {"Zm9v=", &standard(), "padding after a whole group"},
        {"Zg==Zm9v", &standard(), "padding inside the text"},
        {"Zm=v", &standard(), "padding inside a group"},
        {"Zm 9v", &standard(), "blank"},
        {"Zm9v\n", &standard(), "line break"},
        {"-_8=", &standard(), "url-safe characters in standard text"},
        {"+/8=", &urlSafe(), "standard characters in url-safe text"},
        {"Zg%3D%3D", &standard(), "url-safe padding in standard text"},
        {"Zg=%3D", &urlSafe(), "mixed padding forms"},
        {"Zg%3D=", &urlSafe(), "mixed padding forms, other order"},
        {"Zg%3", &urlSafe(), "broken padding text"},
        {"Zh==", &standard(), "unused bits set after one byte"},
        {"Zm9=", &standard(), "unused bits set after two bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + ": " + row.why);
        // std::nullopt means refused, which differs from the empty string that an empty text
        // decodes to.
        EXPECT_EQ(plexa::base64Decode(row.text, *row.encoding), std::nullopt);
    }
    // The length is given because a plain C string would end at the zero byte and leave the valid
    // "Zm9v". The text has eight characters, so its length is a multiple of four and the zero byte
    // itself must cause the refusal.
    EXPECT_EQ(plexa::base64Decode(std::string("Zm9v\0AAA", 8), standard()), std::nullopt);
}

}  // namespace
