// The names of the interpreter's error kinds.
#include "interpreter/InterpreterErrorKind.h"

namespace PlexaUnified {

const char* toString(InterpreterErrorKind kind) noexcept {
    switch (kind) {
        case InterpreterErrorKind::None:
            return "None";
        case InterpreterErrorKind::Unspecified:
            return "Unspecified";
        case InterpreterErrorKind::ServiceNotFound:
            return "ServiceNotFound";
        case InterpreterErrorKind::EmptyStep:
            return "EmptyStep";
        case InterpreterErrorKind::NoReflector:
            return "NoReflector";
        case InterpreterErrorKind::NoValue:
            return "NoValue";
        case InterpreterErrorKind::PropertyParametersRejected:
            return "PropertyParametersRejected";
        case InterpreterErrorKind::MethodParametersRejected:
            return "MethodParametersRejected";
        case InterpreterErrorKind::MemberNotFound:
            return "MemberNotFound";
        case InterpreterErrorKind::GuidParametersMissing:
            return "GuidParametersMissing";
        case InterpreterErrorKind::GuidParameterCount:
            return "GuidParameterCount";
        case InterpreterErrorKind::GuidParameterNotText:
            return "GuidParameterNotText";
        case InterpreterErrorKind::ObjectMapMissing:
            return "ObjectMapMissing";
        case InterpreterErrorKind::ObjectNotFound:
            return "ObjectNotFound";
        case InterpreterErrorKind::ObjectReflectorMissing:
            return "ObjectReflectorMissing";
        case InterpreterErrorKind::PropertyNotFound:
            return "PropertyNotFound";
        case InterpreterErrorKind::NullProperty:
            return "NullProperty";
        case InterpreterErrorKind::PropertyNotSubscribable:
            return "PropertyNotSubscribable";
    }
    return "Unknown";
}

}  // namespace PlexaUnified
