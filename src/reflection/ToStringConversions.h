/// @file
/// Text renderings of the built-in value types and of business objects.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "foundation/SecureString.h"
#include "reflection/Long.h"

namespace PlexaUnified {
class Image;
class UnifiedBusinessObject;
}  // namespace PlexaUnified

namespace PlexaUnified::ReflectionTypeConversion::ToStringConversions {

// Each rendering has an overload of `primitiveReturnTypeAsString` and a twin under a
// type-specific name that does the same. Numbers, truth values and wide texts are rendered by
// TovikCoreUtils::toString. Stateless and reentrant; exceptions from TovikCoreUtils pass through.

/// The text itself.
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(const std::string& value);
PLEXA_EXPORT std::string primitiveReturnTypeStringAsString(const std::string& value);
///@}
/// A text of exactly that one character.
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(const char& value);
PLEXA_EXPORT std::string primitiveReturnTypeCharAsString(const char& value);
///@}
/// The number in decimal.
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(const int& value);
PLEXA_EXPORT std::string primitiveReturnTypeIntAsString(const int& value);
///@}
/// The number in decimal.
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(const unsigned int& value);
PLEXA_EXPORT std::string primitiveReturnTypeUnsignedIntAsString(const unsigned int& value);
///@}
/// The 32-bit "long" in decimal.
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(const Long& value);
PLEXA_EXPORT std::string primitiveReturnTypeLongAsString(const Long& value);
///@}
/// The number in decimal.
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(const long long& value);
PLEXA_EXPORT std::string primitiveReturnTypeLongLongAsString(const long long& value);
///@}
/// The shortest text that reads back to the same value.
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(const float& value);
PLEXA_EXPORT std::string primitiveReturnTypeFloatAsString(const float& value);
///@}
/// "true" or "false".
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(const bool& value);
PLEXA_EXPORT std::string primitiveReturnTypeBoolAsString(const bool& value);
///@}
/// The wide text's narrow (UTF-8) form.
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(const std::wstring& value);
PLEXA_EXPORT std::string primitiveReturnTypeWStringAsString(const std::wstring& value);
///@}
/// The protected text in clear, up to its first NUL byte; the empty text when it holds none. The
/// clear text passes through a buffer that is wiped with zeros on every path, an exception
/// included.
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(const plexa::SecureString& value);
PLEXA_EXPORT std::string primitiveReturnTypeSecureStringAsString(const plexa::SecureString& value);
///@}
/// Always the empty text.
///@{
PLEXA_EXPORT std::string primitiveReturnTypeAsString(std::shared_ptr<Image>& value);
PLEXA_EXPORT std::string primitiveReturnTypeImageAsString(std::shared_ptr<Image>& value);
///@}

/// "NULL_SHARED_PTR" for an empty handle; otherwise the object's interface name, a space and its
/// GUID. Exceptions from the object pass through.
PLEXA_EXPORT std::string objectReturnTypeAsString(std::shared_ptr<UnifiedBusinessObject> object);

}  // namespace PlexaUnified::ReflectionTypeConversion::ToStringConversions
