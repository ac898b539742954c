// The names and list relations of the type kinds.
#include "reflection/TypeKind.h"

namespace PlexaUnified {

// Turns a kind into a phrase and a list kind into the kind of its elements, using plain switches
// without shared state. isListKind() is derived from elementKindOf(), so that one switch decides
// what counts as a list. A new list kind therefore needs a case there as well as a phrase here.
const char* toString(TypeKind kind) noexcept {
    switch (kind) {
        case TypeKind::BuiltinValue:
            return "builtin value";
        case TypeKind::BuiltinList:
            return "list of builtin";
        case TypeKind::Enumeration:
            return "enumeration";
        case TypeKind::Structure:
            return "structure";
        case TypeKind::BusinessObject:
            return "business object";
        case TypeKind::Callback:
            return "callback";
        case TypeKind::EnumerationList:
            return "list of enumeration";
        case TypeKind::StructureList:
            return "list of structure";
        case TypeKind::BusinessObjectList:
            return "list of business object";
        case TypeKind::CallbackList:
            return "list of callback";
        case TypeKind::Void:
            return "void";
        // Leaves the switch for the final return, which also serves values cast from outside the
        // enumeration.
        case TypeKind::Unknown:
            break;
    }
    return "unknown";
}

TypeKind elementKindOf(TypeKind kind) noexcept {
    switch (kind) {
        case TypeKind::BuiltinList:
            return TypeKind::BuiltinValue;
        case TypeKind::EnumerationList:
            return TypeKind::Enumeration;
        case TypeKind::StructureList:
            return TypeKind::Structure;
        case TypeKind::BusinessObjectList:
            return TypeKind::BusinessObject;
        case TypeKind::CallbackList:
            return TypeKind::Callback;
        default:
            return TypeKind::Unknown;
    }
}

bool isListKind(TypeKind kind) noexcept {
    // Relies on no list kind mapping to Unknown: StructureList gives Structure, so true, while
    // Structure itself gives Unknown, so false.
    return elementKindOf(kind) != TypeKind::Unknown;
}

}  // namespace PlexaUnified
