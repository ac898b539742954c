// The conversions of the built-in value types, forwarding to the exported conversion functions.
#include "reflection/BuiltinValueType.h"

#include "reflection/FromStringConversions.h"
#include "reflection/ToStringConversions.h"

namespace PlexaUnified {

namespace from = ReflectionTypeConversion::FromStringConversions;
namespace to = ReflectionTypeConversion::ToStringConversions;

#define PLEXA_BUILTIN_CONVERSIONS(Type, FromText)                    \
    Type BuiltinValueType<Type>::fromText(const std::string& text) { \
        return from::FromText(text);                                 \
    }                                                                \
    std::string BuiltinValueType<Type>::toText(const Type& value) {  \
        return to::primitiveReturnTypeAsString(value);               \
    }

PLEXA_BUILTIN_CONVERSIONS(int, parameterTypeStringAsPrimitiveTypeInt)
PLEXA_BUILTIN_CONVERSIONS(unsigned int, parameterTypeStringAsPrimitiveTypeUnsignedInt)
PLEXA_BUILTIN_CONVERSIONS(float, parameterTypeStringAsPrimitiveTypeFloat)
PLEXA_BUILTIN_CONVERSIONS(bool, parameterTypeStringAsPrimitiveTypeBool)
PLEXA_BUILTIN_CONVERSIONS(Long, parameterTypeStringAsPrimitiveTypeLong)
PLEXA_BUILTIN_CONVERSIONS(char, parameterTypeStringAsPrimitiveTypeChar)
PLEXA_BUILTIN_CONVERSIONS(std::string, parameterTypeStringAsPrimitiveTypeString)
PLEXA_BUILTIN_CONVERSIONS(std::wstring, parameterTypeStringAsPrimitiveTypeWString)
PLEXA_BUILTIN_CONVERSIONS(plexa::SecureString, parameterTypeStringAsPrimitiveTypeSecureString)
PLEXA_BUILTIN_CONVERSIONS(long long, parameterTypeStringAsPrimitiveTypeLongLong)

#undef PLEXA_BUILTIN_CONVERSIONS

}  // namespace PlexaUnified
