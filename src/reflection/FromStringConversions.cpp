// Conversions of parameter value texts into the built-in value types and their lists.
#include "reflection/FromStringConversions.h"

#include <openssl/crypto.h>

namespace PlexaUnified::ReflectionTypeConversion::FromStringConversions {

namespace {
// Turns parameter texts into typed values, singly or as lists. Each list function hands its text,
// a separator and the matching element conversion to parameterTypeStringAsList, which cuts the
// text and converts the pieces in order. Nine element types use the header's template,
// instantiated here, while secure strings have a specialization that wipes its working copies.
// Nothing is kept between calls.
const char* const kTextSeparator = "|";
const char* const kValueSeparator = ";";
}  // namespace

bool parameterTypeStringAsPrimitiveTypeBool(const std::string& text) {
    return TovikCoreUtils::toBool(text);
}

// Further bytes are dropped without an error, so "yes" gives 'y', and a multi-byte character keeps
// only its first byte.
char parameterTypeStringAsPrimitiveTypeChar(const std::string& text) {
    return text.empty() ? '\0' : text[0];
}

float parameterTypeStringAsPrimitiveTypeFloat(const std::string& text) {
    return TovikCoreUtils::toFloat(text);
}

int parameterTypeStringAsPrimitiveTypeInt(const std::string& text) {
    return TovikCoreUtils::toInt(text);
}

// The result is wrapped in Long here because the list form takes a Long (*)(const std::string&),
// and a function returning another type would not match that pointer.
Long parameterTypeStringAsPrimitiveTypeLong(const std::string& text) {
    return Long(TovikCoreUtils::toLong(text));
}

long long parameterTypeStringAsPrimitiveTypeLongLong(const std::string& text) {
    return TovikCoreUtils::toLongLong(text);
}

plexa::SecureString parameterTypeStringAsPrimitiveTypeSecureString(const std::string& text) {
    return plexa::SecureString(text);
}

// An identity conversion, so that string lists can go through the same splitting template as the
// other types.
std::string parameterTypeStringAsPrimitiveTypeString(const std::string& text) {
    return text;
}

unsigned int parameterTypeStringAsPrimitiveTypeUnsignedInt(const std::string& text) {
    return TovikCoreUtils::toUnsignedInt(text);
}

std::wstring parameterTypeStringAsPrimitiveTypeWString(const std::string& text) {
    return TovikCoreUtils::toWideString(text);
}

// These instantiations pair with the extern template declarations in the header, which keep
// including files from generating the code themselves. Removing one leaves its users without a
// definition at link time.
template PLEXA_EXPORT std::shared_ptr<std::vector<bool>> parameterTypeStringAsList<bool>(
    std::string, std::string, bool (*)(const std::string&));
template PLEXA_EXPORT std::shared_ptr<std::vector<char>> parameterTypeStringAsList<char>(
    std::string, std::string, char (*)(const std::string&));
template PLEXA_EXPORT std::shared_ptr<std::vector<float>> parameterTypeStringAsList<float>(
    std::string, std::string, float (*)(const std::string&));
template PLEXA_EXPORT std::shared_ptr<std::vector<int>> parameterTypeStringAsList<int>(
    std::string, std::string, int (*)(const std::string&));
template PLEXA_EXPORT std::shared_ptr<std::vector<Long>> parameterTypeStringAsList<Long>(
    std::string, std::string, Long (*)(const std::string&));
template PLEXA_EXPORT std::shared_ptr<std::vector<long long>> parameterTypeStringAsList<long long>(
    std::string, std::string, long long (*)(const std::string&));
template PLEXA_EXPORT std::shared_ptr<std::vector<std::string>>
    parameterTypeStringAsList<std::string>(std::string, std::string,
                                           std::string (*)(const std::string&));
template PLEXA_EXPORT std::shared_ptr<std::vector<unsigned int>>
parameterTypeStringAsList<unsigned int>(std::string, std::string,
                                        unsigned int (*)(const std::string&));
template PLEXA_EXPORT std::shared_ptr<std::vector<std::wstring>>
    parameterTypeStringAsList<std::wstring>(std::string, std::string,
                                            std::wstring (*)(const std::string&));

template <>
std::shared_ptr<std::vector<plexa::SecureString>> parameterTypeStringAsList<plexa::SecureString>(
    std::string text, std::string separator, plexa::SecureString (*convert)(const std::string&)) {
    auto list = std::make_shared<std::vector<plexa::SecureString>>();
    // Every piece fits the buffer reserved for the whole text, so it is never reallocated and
    // only this one buffer (and `text`) ever holds clear pieces.
    std::string piece;
    // Must come before the first assign: no piece is longer than the text, so later assigns fit
    // this capacity.
    piece.reserve(text.size());
    // Declared after `piece`, so its destructor runs while both strings still exist, on either
    // return and when a conversion throws.
    struct Wipe {
        std::string& text;
        std::string& piece;
        ~Wipe() {
            // A short last piece leaves the tail of a longer earlier one behind it: after
            // "secret|ab" the size is 2, but bytes of "secret" remain. Growing to the full
            // capacity brings them into the range wiped next, without reallocating.
            piece.resize(piece.capacity());
            // OPENSSL_cleanse is used because a plain memset before destruction may be optimized
            // away.
            OPENSSL_cleanse(piece.data(), piece.size());
            OPENSSL_cleanse(text.data(), text.size());
        }
    } wipe{text, piece};
    // An empty separator would be found at `start` every time and never move it forward, so the
    // loop below would not end. The whole text becomes the single element instead.
    if (separator.empty()) {
        list->push_back(convert(text));
        return list;
    }
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        // The third argument is a count, not an end position. For "a|b|" the pieces are "a", "b"
        // and, with start at 4 (the text's size), an empty one.
        piece.assign(text, start, at == std::string::npos ? std::string::npos : at - start);
        list->push_back(convert(piece));
        // Tested after the push, so the piece behind the last separator is kept and an empty text
        // gives one empty element.
        if (at == std::string::npos)
            return list;
        start = at + separator.size();
    }
}

// std::vector<bool> packs its elements, so indexing the result gives a proxy object and not a
// bool&.
std::shared_ptr<std::vector<bool>> parameterTypeStringAsListOfPrimitiveTypeBool(
    const std::string& text) {
    return parameterTypeStringAsList<bool>(text, kValueSeparator,
                                           &parameterTypeStringAsPrimitiveTypeBool);
}

// Only the first byte of each piece counts: "12;a" gives '1' and 'a'. A semicolon itself cannot be
// an element.
std::shared_ptr<std::vector<char>> parameterTypeStringAsListOfPrimitiveTypeChar(
    const std::string& text) {
    return parameterTypeStringAsList<char>(text, kValueSeparator,
                                           &parameterTypeStringAsPrimitiveTypeChar);
}

std::shared_ptr<std::vector<float>> parameterTypeStringAsListOfPrimitiveTypeFloat(
    const std::string& text) {
    return parameterTypeStringAsList<float>(text, kValueSeparator,
                                            &parameterTypeStringAsPrimitiveTypeFloat);
}

// One piece that makes the conversion throw loses the whole list; no partial result reaches the
// caller.
std::shared_ptr<std::vector<int>> parameterTypeStringAsListOfPrimitiveTypeInt(
    const std::string& text) {
    return parameterTypeStringAsList<int>(text, kValueSeparator,
                                          &parameterTypeStringAsPrimitiveTypeInt);
}

std::shared_ptr<std::vector<Long>> parameterTypeStringAsListOfPrimitiveTypeLong(
    const std::string& text) {
    return parameterTypeStringAsList<Long>(text, kValueSeparator,
                                           &parameterTypeStringAsPrimitiveTypeLong);
}

// Takes values the Long list refuses, such as 3000000000, which is above the signed 32-bit maximum
// of 2147483647.
std::shared_ptr<std::vector<long long>> parameterTypeStringAsListOfPrimitiveTypeLongLong(
    const std::string& text) {
    return parameterTypeStringAsList<long long>(text, kValueSeparator,
                                                &parameterTypeStringAsPrimitiveTypeLongLong);
}

// The call copies the text into a by-value parameter, and the wipe acts on that copy, so the
// caller's string is unchanged.
std::shared_ptr<std::vector<plexa::SecureString>>
parameterTypeStringAsListOfPrimitiveTypeSecureString(const std::string& text) {
    return parameterTypeStringAsList<plexa::SecureString>(
        text, kTextSeparator, &parameterTypeStringAsPrimitiveTypeSecureString);
}

// Elements may contain semicolons: "a;b|c" gives "a;b" and "c". There is no escape for "|", so a
// text holding one is always cut there.
std::shared_ptr<std::vector<std::string>> parameterTypeStringAsListOfPrimitiveTypeString(
    const std::string& text) {
    return parameterTypeStringAsList<std::string>(text, kTextSeparator,
                                                  &parameterTypeStringAsPrimitiveTypeString);
}

std::shared_ptr<std::vector<unsigned int>> parameterTypeStringAsListOfPrimitiveTypeUnsignedInt(
    const std::string& text) {
    return parameterTypeStringAsList<unsigned int>(text, kValueSeparator,
                                                   &parameterTypeStringAsPrimitiveTypeUnsignedInt);
}

// The text is cut while still narrow and each piece is widened on its own, so the separator is
// matched as a byte.
std::shared_ptr<std::vector<std::wstring>> parameterTypeStringAsListOfPrimitiveTypeWString(
    const std::string& text) {
    return parameterTypeStringAsList<std::wstring>(text, kTextSeparator,
                                                   &parameterTypeStringAsPrimitiveTypeWString);
}

}  // namespace PlexaUnified::ReflectionTypeConversion::FromStringConversions
