// Tests of the TovikCoreUtils string helpers.
#include "TovikCoreUtils/StringUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace TovikCoreUtils;

// The expected result of a conversion: a value, std::invalid_argument for text that is not a
// number of the type, or std::out_of_range for a number that does not fit.
enum class Outcome { Value, Invalid, OutOfRange };

template <typename T>
struct Row {
    // The value is compared only when the outcome is Value; the zeros in the failing rows play no
    // part.
    const char* text;
    Outcome outcome;
    T value;
};

template <typename T, typename F>
void checkRows(const std::vector<Row<T>>& rows, F convert) {
    // Runs each row through the conversion. Callers name T themselves, since it cannot be deduced
    // from a braced list, and pass a lambda because a function with overloads, such as
    // toUnsignedInt, cannot be passed by its bare name.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("text: \"") + row.text + "\"");
        switch (row.outcome) {
            case Outcome::Value:
                EXPECT_EQ(convert(row.text), row.value);
                break;
            case Outcome::Invalid:
                EXPECT_THROW(convert(row.text), std::invalid_argument);
                break;
            case Outcome::OutOfRange:
                EXPECT_THROW(convert(row.text), std::out_of_range);
                break;
        }
    }
}

TEST(StringUtils, ToIntIsStrict) {
    // The whole text must be the number. One leading sign is allowed, but blanks, trailing letters
    // and hex prefixes are refused; std::stoi would read "12abc" as 12. The limits are tested on
    // both sides: 2147483647 passes and 2147483648 is out of range.
    checkRows<int>({{"0", Outcome::Value, 0},
                    {"42", Outcome::Value, 42},
                    {"-17", Outcome::Value, -17},
                    {"+5", Outcome::Value, 5},
                    {"2147483647", Outcome::Value, 2147483647},
                    {"-2147483648", Outcome::Value, std::numeric_limits<int>::min()},
                    {"2147483648", Outcome::OutOfRange, 0},
                    {"-2147483649", Outcome::OutOfRange, 0},
                    {"", Outcome::Invalid, 0},
                    {"abc", Outcome::Invalid, 0},
                    {"12abc", Outcome::Invalid, 0},
                    {" 12", Outcome::Invalid, 0},
                    {"12 ", Outcome::Invalid, 0},
                    {"1.5", Outcome::Invalid, 0},
                    {"+", Outcome::Invalid, 0},
                    {"+-1", Outcome::Invalid, 0},
                    {"0x10", Outcome::Invalid, 0}},
                   [](const std::string& t) { return toInt(t); });
}

TEST(StringUtils, ToLongIsSigned32Bit) {
    // The result is 32 bits wide on every platform, although long itself has 64 bits on 64-bit
    // Linux. 4294967296 must therefore be refused; cut down to 32 bits it would turn into 0.
    static_assert(std::is_same_v<decltype(toLong(std::string())), std::int32_t>);
    checkRows<std::int32_t>(
        {{"-2147483648", Outcome::Value, std::numeric_limits<std::int32_t>::min()},
         {"2147483647", Outcome::Value, 2147483647},
         {"2147483648", Outcome::OutOfRange, 0},
         {"4294967296", Outcome::OutOfRange, 0},
         {"x", Outcome::Invalid, 0}},
        [](const std::string& t) { return toLong(t); });
}

TEST(StringUtils, ToUnsignedIntAndLongLong) {
    // "-1" counts as invalid. strtoul would accept it and wrap it round to a huge value.
    checkRows<unsigned int>({{"0", Outcome::Value, 0u},
                             {"4294967295", Outcome::Value, 4294967295u},
                             {"4294967296", Outcome::OutOfRange, 0u},
                             {"-1", Outcome::Invalid, 0u},
                             {"seven", Outcome::Invalid, 0u}},
                            [](const std::string& t) { return toUnsignedInt(t); });
    // Both ends of the 64-bit range are valid and one past the top is out of range. An exponent
    // such as "1e3" is refused for whole numbers.
    checkRows<long long>(
        {{"9223372036854775807", Outcome::Value, std::numeric_limits<long long>::max()},
         {"-9223372036854775808", Outcome::Value, std::numeric_limits<long long>::min()},
         {"9223372036854775808", Outcome::OutOfRange, 0},
         {"1e3", Outcome::Invalid, 0}},
        [](const std::string& t) { return toLongLong(t); });
}

TEST(StringUtils, ToUnsignedIntWithFallbackNeverThrows) {
    EXPECT_EQ(toUnsignedInt("123", 0u), 123u);
    // Malformed, negative, too large and padded texts all give the fallback. Trying both 0 and 99
    // shows that the result really is the fallback and not a parsed zero.
    for (const char* text : {"", "Kerberos", "-1", "4294967296", "12 "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(toUnsignedInt(text, 0u), 0u);
        EXPECT_EQ(toUnsignedInt(text, 99u), 99u);
    }
}

TEST(StringUtils, ToFloat) {
    EXPECT_EQ(toFloat("1.5"), 1.5f);
    EXPECT_EQ(toFloat("-2e3"), -2000.0f);
    // Exact comparison is intended: the text must convert to the float nearest to 0.1, the same
    // one the literal gives.
    EXPECT_EQ(toFloat("0.1"), 0.1f);
    EXPECT_TRUE(std::isinf(toFloat("inf")));
    // 1e39 is above the largest float, about 3.4e38. It must throw and not turn into infinity,
    // though the text "inf" itself is accepted.
    EXPECT_THROW(toFloat("1e39"), std::out_of_range);
    for (const char* bad : {"", "1.5f", "abc", "1,5", " 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(toFloat(bad), std::invalid_argument);
    }
}

TEST(StringUtils, ToBoolTakesTrueFalseOneZeroInAnyCase) {
    for (const char* t : {"true", "TRUE", "True", "1"})
        EXPECT_TRUE(toBool(t)) << t;
    for (const char* f : {"false", "FALSE", "fAlSe", "0"})
        EXPECT_FALSE(toBool(f)) << f;
    // Numbers other than 0 and 1 are refused, and so are extra characters and blanks.
    for (const char* bad : {"", "yes", "2", "truee", " true"})
        EXPECT_THROW(toBool(bad), std::invalid_argument) << bad;
}

TEST(StringUtils, ToStringOfValues) {
    EXPECT_EQ(toString(-42), "-42");
    EXPECT_EQ(toString(4294967295u), "4294967295");
    EXPECT_EQ(toString(-7L), "-7");
    // Written as a subtraction because 9223372036854775808 does not fit in a long long literal, so
    // the minimum cannot be written directly.
    EXPECT_EQ(toString(-9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(toString(true), "true");
    EXPECT_EQ(toString(false), "false");
    // A string literal must be taken as text. A pointer converts to bool more readily than to
    // std::string, so without a fitting overload this would give "true".
    EXPECT_EQ(toString("text"), "text");
    EXPECT_EQ(toString(1.5f), "1.5");
    EXPECT_EQ(toString(100.0f), "100");
    // The shortest text that reads back is expected, not the longer 0.100000001.
    EXPECT_EQ(toString(0.1f), "0.1");
}

TEST(StringUtils, FloatTextReadsBackToTheSameValue) {
    // The values include the largest float, the smallest normal one and a third, whose decimal
    // form never ends.
    for (float value : {0.1f, 1.0f / 3.0f, 3.4028235e38f, 1.17549435e-38f, -123456.789f, 1e-7f}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(toFloat(toString(value)), value);
    }
}

TEST(StringUtils, WideTextsRoundTripThroughUtf8) {
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow, and \x9Fe would be read as one number.
    const std::string utf8 =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC \xF0\x9F\x98\x80";  // "Grüße € 😀"
    const std::wstring wide = toWideString(utf8);
    // The last character, four bytes in UTF-8, is a single element here, which needs a 32-bit
    // wchar_t as on Linux.
    EXPECT_EQ(wide, (std::wstring{L'G', L'r', 0xFC, 0xDF, L'e', L' ', 0x20AC, L' ', 0x1F600}));
    EXPECT_EQ(toString(wide), utf8);
    EXPECT_EQ(toWideString(""), L"");
}

TEST(StringUtils, BadBytesBecomeReplacementCharacters) {
    struct Case {
        const char* bytes;
        std::wstring expected;
    };
    // The number of replacements depends on the fault. A truncated sequence gives one and keeps
    // the byte after it, so E2 82 followed by x becomes FFFD and x. The overlong C0 AF gives one
    // for each byte, while the three bytes of an encoded surrogate give one together.
    const std::vector<Case> cases = {
        {"a\xFF"
         "b",
         {L'a', 0xFFFD, L'b'}},     // byte that never starts a sequence
        {"a\xC3", {L'a', 0xFFFD}},  // truncated at the end
        {"\xE2\x82"
         "x",
         {0xFFFD, L'x'}},                // truncated before an ASCII byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},  // overlong form
        {"\xED\xA0\x80", {0xFFFD}},      // encoded surrogate
        {"\x80", {0xFFFD}},              // lone continuation byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(toWideString(c.bytes), c.expected);
    }
    // In the other direction a lone surrogate and a value above 0x10FFFF, the last code point,
    // each become EF BF BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ(
        toString(std::wstring{L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)}),
        "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(StringUtils, CaseInsensitiveComparison) {
    EXPECT_TRUE(caseInsensitiveStringEquals("getDisplayName", "GETdisplayname"));
    EXPECT_FALSE(caseInsensitiveStringEquals("get", "gets"));
    EXPECT_FALSE(caseInsensitiveStringEquals("abc", "abd"));
    EXPECT_EQ(caseInsensitiveStringCompare("SystemService", "systemservice"), 0);
    // The order ignores case as well: c comes before D. A plain byte comparison would give the
    // opposite result, as lower-case letters follow upper-case ones in ASCII.
    EXPECT_LT(caseInsensitiveStringCompare("abc", "ABD"), 0);
    // When one text begins with the other, the longer one is greater.
    EXPECT_GT(caseInsensitiveStringCompare("abcd", "ABC"), 0);
    EXPECT_LT(caseInsensitiveStringCompare("", "a"), 0);
}

TEST(StringUtils, SplitKeepsEmptyPieces) {
    struct Case {
        std::string text;
        char delimiter;
        std::vector<std::string> pieces;
    };
    // The number of pieces is one more than the number of delimiters: "/a//b/" has four slashes
    // and gives five pieces, three of them empty. Empty text gives one empty piece, not none.
    const std::vector<Case> cases = {
        {"", '/', {""}},
        {"a", '/', {"a"}},
        {"Service/method/property", '/', {"Service", "method", "property"}},
        {"/a//b/", '/', {"", "a", "", "b", ""}},
        {"1;2;3", ';', {"1", "2", "3"}},
        {"x|", '|', {"x", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The old content must be gone afterwards: split replaces what the vector holds and does
        // not append to it.
        std::vector<std::string> pieces{"stale"};
        split(c.text, pieces, c.delimiter);
        EXPECT_EQ(pieces, c.pieces);
    }
    std::vector<std::string> pieces;
    // A delimiter of several characters is matched as a whole, so the two "::" give three pieces,
    // the last one empty.
    split("a::b::", pieces, std::string("::"));
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", ""}));
}

}  // namespace
