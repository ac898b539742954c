/// @file
/// What went wrong in an interpreter operation, as a value a host can branch on.
#pragma once

#include "foundation/Export.h"

namespace PlexaUnified {

/// The kind of failure an InterpreterResult reports beside its message. Hosts branch on the kind;
/// the message is for people and keeps its fixed text.
///
/// ```
///  None                      success
///  Unspecified               a failure built without a kind (the two-argument constructor)
///  ServiceNotFound           "No Service called ..." (no such service, or one without reflector)
///  EmptyStep                 "Method or Property is empty."
///  NoReflector               the previous step's value has no reflector (a scalar, void, list)
///  NoValue                   the previous step returned no value and further steps follow
///  PropertyParametersRejected the property does not accept the parameters given to set it
///  MethodParametersRejected  methods of that name exist, none accepts the parameters
///  MemberNotFound            neither a property nor a method of that name
///  GuidParametersMissing     no parameters attached to "UnifiedBusinessObject"
///  GuidParameterCount        not exactly one parameter attached to "UnifiedBusinessObject"
///  GuidParameterNotText      that parameter does not hold a std::string
///  ObjectMapMissing          no business-object map was set
///  ObjectNotFound            the map holds no object under the GUID
///  ObjectReflectorMissing    the starting object is empty or has no registered reflector
///  PropertyNotFound          a subscription's last piece names no property
///  NullProperty              a subscription was asked for an empty property
///  PropertyNotSubscribable   the property is of no kind a subscription can connect to
/// ```
enum class InterpreterErrorKind {
    None,
    Unspecified,
    ServiceNotFound,
    EmptyStep,
    NoReflector,
    NoValue,
    PropertyParametersRejected,
    MethodParametersRejected,
    MemberNotFound,
    GuidParametersMissing,
    GuidParameterCount,
    GuidParameterNotText,
    ObjectMapMissing,
    ObjectNotFound,
    ObjectReflectorMissing,
    PropertyNotFound,
    NullProperty,
    PropertyNotSubscribable,
};

/// The kind's name as written above ("ServiceNotFound"); "Unknown" outside the enumeration.
/// Thread-safe.
PLEXA_EXPORT const char* toString(InterpreterErrorKind kind) noexcept;

}  // namespace PlexaUnified
