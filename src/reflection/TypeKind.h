/// @file
/// The kind of a reflected type name: what sort of value a type text stands for.
#pragma once

#include "foundation/Export.h"

namespace PlexaUnified {

/// What a type name stands for, as TypeCatalogue::describe classifies it. The catalogue tests a
/// name in this order, the first match deciding: a built-in value type ("int", "string", ...), an
/// enumeration, a structure, a business object, a callback (plug-in names registered with the
/// reflection registries), a list of a built-in ("list(int)"), a list of a plug-in type
/// ("list(Contact)": the kind follows its element), void ("VOID"), and otherwise Unknown. A name
/// registered as an enumeration or a structure keeps that kind even when it looks like a built-in
/// list, as parameter parsing reads it.
enum class TypeKind {
    Unknown,
    BuiltinValue,
    BuiltinList,
    Enumeration,
    Structure,
    BusinessObject,
    Callback,
    EnumerationList,
    StructureList,
    BusinessObjectList,
    CallbackList,
    Void,
};

/// The kind as a lower-case phrase ("builtin value", "list of enumeration", ...); "unknown" for
/// Unknown and for values outside the enumeration. Thread-safe.
PLEXA_EXPORT const char* toString(TypeKind kind) noexcept;

/// Whether the kind is one of the five list kinds. Thread-safe.
PLEXA_EXPORT bool isListKind(TypeKind kind) noexcept;

/// The kind of the elements of a list kind (BuiltinList gives BuiltinValue, EnumerationList
/// Enumeration, ...); Unknown for a kind that is not a list. Thread-safe.
PLEXA_EXPORT TypeKind elementKindOf(TypeKind kind) noexcept;

}  // namespace PlexaUnified
