// The names of the host outcome kinds and the mapping from the interpreter's error kinds.
#include "host/HostOutcomeKind.h"

namespace PlexaUnified {

// Turns host outcome kinds into fixed names and reduces the interpreter's finer error kinds to the
// host's coarser ones. Both functions are plain switches without shared state. Neither switch has
// a default label, so a compiler that warns about unhandled enumerators can point out a kind added
// later; the return after the switch answers for values outside the enumeration, which a cast can
// produce. The names are string literals, so callers never free them.
const char* toString(HostOutcomeKind kind) noexcept {
    switch (kind) {
        case HostOutcomeKind::Success:
            return "Success";
        case HostOutcomeKind::ServiceNotFound:
            return "ServiceNotFound";
        case HostOutcomeKind::ServiceNotLoaded:
            return "ServiceNotLoaded";
        case HostOutcomeKind::MemberNotFound:
            return "MemberNotFound";
        case HostOutcomeKind::ParametersRejected:
            return "ParametersRejected";
        case HostOutcomeKind::NoReflector:
            return "NoReflector";
        case HostOutcomeKind::NoValue:
            return "NoValue";
        case HostOutcomeKind::ObjectNotFound:
            return "ObjectNotFound";
        case HostOutcomeKind::InvalidRequest:
            return "InvalidRequest";
        case HostOutcomeKind::PluginThrew:
            return "PluginThrew";
        case HostOutcomeKind::ValueNotRepresentable:
            return "ValueNotRepresentable";
        case HostOutcomeKind::CapacityExceeded:
            return "CapacityExceeded";
    }
    return "Unknown";
}

// Several interpreter kinds share one host kind, so the mapping cannot be reversed: an empty step,
// an unknown member and an unknown property all become MemberNotFound. Whoever needs the
// difference must keep the interpreter's kind or its message.
HostOutcomeKind fromInterpreter(InterpreterErrorKind kind) noexcept {
    using I = InterpreterErrorKind;
    switch (kind) {
        case I::None:
            return HostOutcomeKind::Success;
        case I::ServiceNotFound:
            return HostOutcomeKind::ServiceNotFound;
        case I::EmptyStep:
        case I::MemberNotFound:
        case I::PropertyNotFound:
            return HostOutcomeKind::MemberNotFound;
        case I::PropertyParametersRejected:
        case I::MethodParametersRejected:
            return HostOutcomeKind::ParametersRejected;
        case I::NoReflector:
        case I::ObjectReflectorMissing:
            return HostOutcomeKind::NoReflector;
        case I::NoValue:
            return HostOutcomeKind::NoValue;
        case I::ObjectMapMissing:
        case I::ObjectNotFound:
            return HostOutcomeKind::ObjectNotFound;
        // Failures of the request's form, listed one by one although they give the same result as
        // the fallback below.
        case I::Unspecified:
        case I::GuidParametersMissing:
        case I::GuidParameterCount:
        case I::GuidParameterNotText:
        case I::NullProperty:
        case I::PropertyNotSubscribable:
            return HostOutcomeKind::InvalidRequest;
    }
    return HostOutcomeKind::InvalidRequest;
}

}  // namespace PlexaUnified
