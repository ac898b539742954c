/// @file
/// Conversions of parameter value texts into the built-in value types and their lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TovikCoreUtils/StringUtils.h"
#include "foundation/Export.h"
#include "foundation/SecureString.h"
#include "reflection/Long.h"

namespace PlexaUnified::ReflectionTypeConversion::FromStringConversions {

// Element conversions. The number and truth-value forms accepted, and whether a bad text throws,
// are those of TovikCoreUtils (its strict conversions throw std::invalid_argument or
// std::out_of_range); nothing here catches.

/// TovikCoreUtils::toBool.
PLEXA_EXPORT bool parameterTypeStringAsPrimitiveTypeBool(const std::string& text);
/// The first byte of the text; the NUL character for an empty text.
PLEXA_EXPORT char parameterTypeStringAsPrimitiveTypeChar(const std::string& text);
/// TovikCoreUtils::toFloat.
PLEXA_EXPORT float parameterTypeStringAsPrimitiveTypeFloat(const std::string& text);
/// TovikCoreUtils::toInt.
PLEXA_EXPORT int parameterTypeStringAsPrimitiveTypeInt(const std::string& text);
/// TovikCoreUtils::toLong: a signed 32-bit value; a text outside that range is refused.
PLEXA_EXPORT Long parameterTypeStringAsPrimitiveTypeLong(const std::string& text);
/// TovikCoreUtils::toLongLong.
PLEXA_EXPORT long long parameterTypeStringAsPrimitiveTypeLongLong(const std::string& text);
/// A secure string made from the text.
PLEXA_EXPORT plexa::SecureString parameterTypeStringAsPrimitiveTypeSecureString(
    const std::string& text);
/// The text itself.
PLEXA_EXPORT std::string parameterTypeStringAsPrimitiveTypeString(const std::string& text);
/// TovikCoreUtils::toUnsignedInt.
PLEXA_EXPORT unsigned int parameterTypeStringAsPrimitiveTypeUnsignedInt(const std::string& text);
/// TovikCoreUtils::toWideString.
PLEXA_EXPORT std::wstring parameterTypeStringAsPrimitiveTypeWString(const std::string& text);

/// Splits `text` at every occurrence of `separator` (TovikCoreUtils::split) and converts each
/// piece, in order and untrimmed, with `convert`. Exceptions from splitting or converting pass to
/// the caller. Instantiated in the framework for the ten element types.
template <typename T>
PLEXA_EXPORT std::shared_ptr<std::vector<T>> parameterTypeStringAsList(
    std::string text, std::string separator, T (*convert)(const std::string&));

template <typename T>
std::shared_ptr<std::vector<T>> parameterTypeStringAsList(std::string text, std::string separator,
                                                          T (*convert)(const std::string&)) {
    auto list = std::make_shared<std::vector<T>>();
    std::vector<std::string> pieces;
    TovikCoreUtils::split(text, pieces, separator);
    list->reserve(pieces.size());
    for (const std::string& piece : pieces) {
        list->push_back(convert(piece));
    }
    return list;
}

// The instantiations the framework library provides.
/// @cond PLEXA_EXPLICIT_INSTANTIATIONS
extern template std::shared_ptr<std::vector<bool>> parameterTypeStringAsList<bool>(
    std::string, std::string, bool (*)(const std::string&));
extern template std::shared_ptr<std::vector<char>> parameterTypeStringAsList<char>(
    std::string, std::string, char (*)(const std::string&));
extern template std::shared_ptr<std::vector<float>> parameterTypeStringAsList<float>(
    std::string, std::string, float (*)(const std::string&));
extern template std::shared_ptr<std::vector<int>> parameterTypeStringAsList<int>(
    std::string, std::string, int (*)(const std::string&));
extern template std::shared_ptr<std::vector<Long>> parameterTypeStringAsList<Long>(
    std::string, std::string, Long (*)(const std::string&));
extern template std::shared_ptr<std::vector<long long>> parameterTypeStringAsList<long long>(
    std::string, std::string, long long (*)(const std::string&));
/// @endcond
/// The pieces of a secure list are clear text: this form cuts them one at a time into a single
/// buffer that never moves, and wipes that buffer and its own copy of `text` with zeros once the
/// list is made (also when a conversion throws). No clear piece is left in freed memory.
template <>
PLEXA_EXPORT std::shared_ptr<std::vector<plexa::SecureString>>
parameterTypeStringAsList<plexa::SecureString>(std::string text, std::string separator,
                                               plexa::SecureString (*convert)(const std::string&));
/// @cond PLEXA_EXPLICIT_INSTANTIATIONS
extern template std::shared_ptr<std::vector<std::string>> parameterTypeStringAsList<std::string>(
    std::string, std::string, std::string (*)(const std::string&));
extern template std::shared_ptr<std::vector<unsigned int>> parameterTypeStringAsList<unsigned int>(
    std::string, std::string, unsigned int (*)(const std::string&));
extern template std::shared_ptr<std::vector<std::wstring>> parameterTypeStringAsList<std::wstring>(
    std::string, std::string, std::wstring (*)(const std::string&));
/// @endcond

/// List conversions: "|" separates the elements of the three text lists (String, WString,
/// SecureString), ";" those of the seven others.
///@{
PLEXA_EXPORT std::shared_ptr<std::vector<bool>> parameterTypeStringAsListOfPrimitiveTypeBool(
    const std::string& text);
PLEXA_EXPORT std::shared_ptr<std::vector<char>> parameterTypeStringAsListOfPrimitiveTypeChar(
    const std::string& text);
PLEXA_EXPORT std::shared_ptr<std::vector<float>> parameterTypeStringAsListOfPrimitiveTypeFloat(
    const std::string& text);
PLEXA_EXPORT std::shared_ptr<std::vector<int>> parameterTypeStringAsListOfPrimitiveTypeInt(
    const std::string& text);
PLEXA_EXPORT std::shared_ptr<std::vector<Long>> parameterTypeStringAsListOfPrimitiveTypeLong(
    const std::string& text);
PLEXA_EXPORT std::shared_ptr<std::vector<long long>>
parameterTypeStringAsListOfPrimitiveTypeLongLong(const std::string& text);
PLEXA_EXPORT std::shared_ptr<std::vector<plexa::SecureString>>
parameterTypeStringAsListOfPrimitiveTypeSecureString(const std::string& text);
PLEXA_EXPORT std::shared_ptr<std::vector<std::string>>
parameterTypeStringAsListOfPrimitiveTypeString(const std::string& text);
PLEXA_EXPORT std::shared_ptr<std::vector<unsigned int>>
parameterTypeStringAsListOfPrimitiveTypeUnsignedInt(const std::string& text);
PLEXA_EXPORT std::shared_ptr<std::vector<std::wstring>>
parameterTypeStringAsListOfPrimitiveTypeWString(const std::string& text);
///@}

}  // namespace PlexaUnified::ReflectionTypeConversion::FromStringConversions
