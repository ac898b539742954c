/// @file
/// What came of a host's call into the framework, as a value hosts branch on.
#pragma once

#include "foundation/Export.h"
#include "interpreter/InterpreterErrorKind.h"

namespace PlexaUnified {

/// The kind of a HostOutcome. The interpreter's own failures map onto the first group
/// (fromInterpreter); the rest are decided by the host session:
///
/// ```
///  Success               the call produced its value
///  ServiceNotFound       no service of that name (or one without a reflector)
///  ServiceNotLoaded      the service's plug-in library failed to load (see the load state)
///  MemberNotFound        no property or method of that name, or an empty step
///  ParametersRejected    the member exists but refuses the parameters, or a parameter text
///                        could not be made into a parameter
///  NoReflector           the value a step worked on has no reflector (a scalar, void, a list)
///  NoValue               a step returned no value and further steps follow
///  ObjectNotFound        no remembered object under that GUID (or it is gone)
///  InvalidRequest        a failure of the request's own shape (the interpreter's GUID lookup,
///                        an unspecified failure, a property that cannot be subscribed)
///  PluginThrew           plug-in code threw; the message is the exception's description
///  ValueNotRepresentable the value cannot be carried as the host must carry it (its text holds
///                        a NUL byte, for instance)
///  CapacityExceeded      the remembered objects' bound refuses what was asked
/// ```
enum class HostOutcomeKind {
    Success,
    ServiceNotFound,
    ServiceNotLoaded,
    MemberNotFound,
    ParametersRejected,
    NoReflector,
    NoValue,
    ObjectNotFound,
    InvalidRequest,
    PluginThrew,
    ValueNotRepresentable,
    CapacityExceeded,
};

/// The kind's name as written above ("PluginThrew"); "Unknown" outside the enumeration.
/// Thread-safe.
PLEXA_EXPORT const char* toString(HostOutcomeKind kind) noexcept;

/// The host kind of an interpreter error kind (None gives Success). Thread-safe.
PLEXA_EXPORT HostOutcomeKind fromInterpreter(InterpreterErrorKind kind) noexcept;

}  // namespace PlexaUnified
