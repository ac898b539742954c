/// @file
/// TovikCoreUtils string helpers: strict number conversions, text forms of values, UTF-8 and wide
/// texts, case-insensitive comparison and splitting.
///
/// Number conversions are strict: the whole text must be a number of the target type (decimal,
/// an optional leading '+' or, for signed types, '-'; no blanks). Text that is not a number throws
/// std::invalid_argument, a number outside the type's range throws std::out_of_range, so a typo
/// never silently becomes 0. Only toUnsignedInt(text, fallback) never throws.
///
/// Widths are fixed: toInt and toLong give signed 32-bit values, toUnsignedInt unsigned 32-bit,
/// toLongLong signed 64-bit, toFloat IEEE single precision.
///
/// Thread-safety: every function is thread-safe (no shared state).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TovikCoreUtils/TovikCoreUtilsExport.h"

namespace TovikCoreUtils {

/// A signed 32-bit number.
TOVIKCOREUTILS_EXPORT int toInt(const std::string& text);
/// An unsigned 32-bit number.
TOVIKCOREUTILS_EXPORT unsigned int toUnsignedInt(const std::string& text);
/// Like toUnsignedInt(text), but returns `fallback` for any text that is not an unsigned 32-bit
/// number. Never throws.
TOVIKCOREUTILS_EXPORT unsigned int toUnsignedInt(const std::string& text,
                                                 unsigned int fallback) noexcept;
/// The value of a "long" in this system's sense: a signed 32-bit number.
TOVIKCOREUTILS_EXPORT std::int32_t toLong(const std::string& text);
/// A signed 64-bit number.
TOVIKCOREUTILS_EXPORT long long toLongLong(const std::string& text);
/// Decimal or scientific notation ("1.5", "-2e3"), also "inf" and "nan".
TOVIKCOREUTILS_EXPORT float toFloat(const std::string& text);
/// "true"/"false"/"1"/"0" in any letter case; anything else throws std::invalid_argument.
TOVIKCOREUTILS_EXPORT bool toBool(const std::string& text);

/// Decodes UTF-8. Never throws: each invalid byte sequence becomes U+FFFD.
TOVIKCOREUTILS_EXPORT std::wstring toWideString(const std::string& text);

/// Text forms: integers in decimal; float and double in the shortest text that reads back to the
/// same value; bool as "true"/"false"; wide texts encoded as UTF-8 (invalid code points become
/// U+FFFD, never throwing); narrow texts unchanged (a null pointer gives "").
///@{
TOVIKCOREUTILS_EXPORT std::string toString(int value);
TOVIKCOREUTILS_EXPORT std::string toString(unsigned int value);
TOVIKCOREUTILS_EXPORT std::string toString(long value);
TOVIKCOREUTILS_EXPORT std::string toString(unsigned long value);
TOVIKCOREUTILS_EXPORT std::string toString(long long value);
TOVIKCOREUTILS_EXPORT std::string toString(unsigned long long value);
TOVIKCOREUTILS_EXPORT std::string toString(float value);
TOVIKCOREUTILS_EXPORT std::string toString(double value);
TOVIKCOREUTILS_EXPORT std::string toString(bool value);
TOVIKCOREUTILS_EXPORT std::string toString(const std::wstring& value);
TOVIKCOREUTILS_EXPORT std::string toString(const std::string& value);
TOVIKCOREUTILS_EXPORT std::string toString(const char* value);
///@}

/// True when both texts are equal ignoring ASCII letter case.
TOVIKCOREUTILS_EXPORT bool caseInsensitiveStringEquals(const std::string& a,
                                                       const std::string& b) noexcept;
/// Compares ignoring ASCII letter case: 0 when equal, negative when a sorts first, positive
/// otherwise.
TOVIKCOREUTILS_EXPORT int caseInsensitiveStringCompare(const std::string& a,
                                                       const std::string& b) noexcept;

/// Replaces the content of `pieces` with the pieces of `text` between occurrences of `delimiter`.
/// Always at least one piece: "" gives {""}; adjacent, leading and trailing delimiters give empty
/// pieces ("/a//b/" gives {"", "a", "", "b", ""}).
TOVIKCOREUTILS_EXPORT void split(const std::string& text, std::vector<std::string>& pieces,
                                 char delimiter);
/// As above with a delimiter of several characters; an empty delimiter gives the whole text.
TOVIKCOREUTILS_EXPORT void split(const std::string& text, std::vector<std::string>& pieces,
                                 const std::string& delimiter);

}  // namespace TovikCoreUtils
