/// @file
/// Making a typed reflected-call parameter from a type name, a parameter name and a value text.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {
class FormalParameter;
class UnifiedBusinessObject;
class UnifiedCallback;
}  // namespace PlexaUnified

namespace PlexaUnified::ReflectionTypeConversion::ToFormalParameterConversions {

/// The parameter described by three texts. The type name (compared whole, byte for byte, letter
/// case included) selects, in this order:
/// ```
///  "int", "unsigned int", "float", "bool", "long", "char", "std::string"/"string",
///  "std::wstring"/"wstring", "plexa::SecureString"/"securestring", "long long":
///      an ActualParameter of that value type, holding the converted value text;
///  a name registered with ActualParameterFactory as an enumeration, then as a structure:
///      the plug-in's parameter for the value text;
///  "object" / "callback": the parameter that the reflector of objects[value] / callbacks[value]
///      makes with toFormalParameter();
///  "null": the null-object parameter registered for the business-object type named by value;
///  "list(" + one of the ten element names above + ")": an ActualParameter holding a shared
///      vector, the value text split at "|" for the three text types and at ";" otherwise, each
///      piece converted untrimmed;
///  any other name beginning with "list(": the element name (the text between "list(" and the
///      final character, whatever that is) is offered to the list-of-objects (when `objects` is
///      not empty), list-of-callbacks (when `callbacks` is not empty), list-of-enumerations and
///      list-of-structures factories in turn; the first non-empty result wins, and one that throws
///      is skipped.
/// ```
/// The type text and parameter name are stored in the built-in parameters; plug-in parameters
/// report what their factory chose. Never throws: any failure (an unknown name, a missing object
/// or factory, a rejected value text, an exception from a conversion or from plug-in code) gives
/// an empty handle. Logs nothing. `objects` and `callbacks` may be empty handles.
///
/// Reentrant; reads the reflection registries without locking, so they must be filled first.
PLEXA_EXPORT std::shared_ptr<FormalParameter> GetFormalParameterFromStrings(
    std::string type, std::string name, std::string value,
    std::shared_ptr<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>> objects,
    std::shared_ptr<std::map<std::string, std::shared_ptr<UnifiedCallback>>> callbacks);

}  // namespace PlexaUnified::ReflectionTypeConversion::ToFormalParameterConversions
