// Text renderings of the built-in value types and of business objects.
#include "reflection/ToStringConversions.h"

#include <cstdint>

#include "TovikCoreUtils/StringUtils.h"
#include "foundation/SecureStringBuffer.h"
#include "framework/UnifiedBusinessObject.h"

namespace PlexaUnified::ReflectionTypeConversion::ToStringConversions {

// Turns single values into text, offering each built-in type both as an overload of one common
// name, which lets templates such as the return-value renderer choose by argument type, and under
// a name of its own. Strings are copied as they are, and numbers, booleans and wide strings go
// through TovikCoreUtils. Secure strings pass through a buffer that wipes itself, images have no
// text, and business objects are shown by interface name and identifier.
std::string primitiveReturnTypeAsString(const std::string& value) {
    return value;
}
std::string primitiveReturnTypeStringAsString(const std::string& value) {
    return value;
}

std::string primitiveReturnTypeAsString(const char& value) {
    // Builds a string of exactly one character, so a zero character gives a text of length 1 and
    // not an empty one.
    return std::string(1, value);
}
std::string primitiveReturnTypeCharAsString(const char& value) {
    return std::string(1, value);
}

std::string primitiveReturnTypeAsString(const int& value) {
    return TovikCoreUtils::toString(value);
}
std::string primitiveReturnTypeIntAsString(const int& value) {
    return TovikCoreUtils::toString(value);
}

std::string primitiveReturnTypeAsString(const unsigned int& value) {
    return TovikCoreUtils::toString(value);
}
std::string primitiveReturnTypeUnsignedIntAsString(const unsigned int& value) {
    return TovikCoreUtils::toString(value);
}

std::string primitiveReturnTypeAsString(const Long& value) {
    // Forwards so that the narrowing to int is written in one place only.
    return primitiveReturnTypeLongAsString(value);
}
std::string primitiveReturnTypeLongAsString(const Long& value) {
    // The "long" of this system is 32-bit; int is the TovikCoreUtils overload of that width.
    return TovikCoreUtils::toString(static_cast<int>(value.value()));
}

std::string primitiveReturnTypeAsString(const long long& value) {
    return TovikCoreUtils::toString(value);
}
std::string primitiveReturnTypeLongLongAsString(const long long& value) {
    return TovikCoreUtils::toString(value);
}

std::string primitiveReturnTypeAsString(const float& value) {
    return TovikCoreUtils::toString(value);
}
std::string primitiveReturnTypeFloatAsString(const float& value) {
    return TovikCoreUtils::toString(value);
}

std::string primitiveReturnTypeAsString(const bool& value) {
    return TovikCoreUtils::toString(value);
}
std::string primitiveReturnTypeBoolAsString(const bool& value) {
    return TovikCoreUtils::toString(value);
}

std::string primitiveReturnTypeAsString(const std::wstring& value) {
    return TovikCoreUtils::toString(value);
}
std::string primitiveReturnTypeWStringAsString(const std::wstring& value) {
    return TovikCoreUtils::toString(value);
}

std::string primitiveReturnTypeAsString(const plexa::SecureString& value) {
    return primitiveReturnTypeSecureStringAsString(value);
}

std::string primitiveReturnTypeSecureStringAsString(const plexa::SecureString& value) {
    // The buffer owns the clear text and wipes it when it goes out of scope, which also happens
    // when constructing the result throws.
    plexa::SecureStringBuffer clear;
    value.getClearText(clear);
    // The pointer belongs to `clear`, so the text has to be copied into the result before the
    // buffer goes out of scope.
    const char* text = clear.c_str();
    // The null test is needed because constructing a std::string from a null pointer is undefined
    // behaviour. Text is read up to the first zero character.
    if (text == nullptr || *text == '\0') {
        return std::string();
    }
    return std::string(text);
}

// The handle is never looked at, so an empty one and a real image both give an empty text. The
// non-const reference means a temporary handle cannot be passed.
std::string primitiveReturnTypeAsString(std::shared_ptr<Image>& /*value*/) {
    return std::string();
}
std::string primitiveReturnTypeImageAsString(std::shared_ptr<Image>& /*value*/) {
    return std::string();
}

std::string objectReturnTypeAsString(std::shared_ptr<UnifiedBusinessObject> object) {
    if (!object) {
        // A fixed marker, so a missing object can be told apart from an object whose name and
        // identifier are empty, which would give a single space.
        return "NULL_SHARED_PTR";
    }
    const std::string guid = object->getGuid();
    const std::string interfaceName = object->getInterfaceName();
    // Interface name "Contact" with identifier "42" gives "Contact 42"; the space stays even when
    // the identifier is empty.
    return interfaceName + " " + guid;
}

}  // namespace PlexaUnified::ReflectionTypeConversion::ToStringConversions
