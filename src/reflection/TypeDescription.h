/// @file
/// What the type catalogue knows of one type name.
#pragma once

#include <memory>
#include <string>

#include "reflection/BuiltinType.h"
#include "reflection/StructureLayout.h"
#include "reflection/TypeKind.h"

namespace PlexaUnified {

/// The answer of TypeCatalogue::describe for one type name. A plain value: copies are independent
/// and may be read from any thread.
struct TypeDescription {
    /// The type name asked about, unchanged.
    std::string name;
    /// What it stands for (TypeKind).
    TypeKind kind = TypeKind::Unknown;
    /// For the list kinds, the element's type name (the text after "list(" without the final
    /// character, as parameter parsing takes it); empty otherwise.
    std::string elementName;
    /// For BuiltinValue and BuiltinList, the built-in (element) type; otherwise null.
    const BuiltinType* builtin = nullptr;
    /// For Structure and StructureList, the fields when the structure was registered with fields
    /// and no hand-written text conversions; otherwise empty.
    std::shared_ptr<const StructureLayout> layout;

    /// Whether `kind` is one of the list kinds.
    [[nodiscard]] bool isList() const noexcept { return isListKind(kind); }
    /// Whether `kind` is anything but Unknown.
    [[nodiscard]] bool isKnown() const noexcept { return kind != TypeKind::Unknown; }
};

}  // namespace PlexaUnified
