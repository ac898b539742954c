// What the type catalogue knows of one type name.
#pragma once

#include <memory>
#include <string>

#include "reflection/BuiltinType.h"
#include "reflection/StructureLayout.h"
#include "reflection/TypeKind.h"

namespace PlexaUnified {

// The answer of TypeCatalogue::describe for one type name:
//
//   name         the type name asked about, unchanged
//   kind         what it stands for (TypeKind)
//   elementName  for the list kinds, the element's type name (the text after "list(" without the
//                final character, as parameter parsing takes it); empty otherwise
//   builtin      for BuiltinValue and BuiltinList, the built-in (element) type; otherwise null
//   layout       for Structure and StructureList, the fields when the structure was registered
//                with fields and no hand-written text conversions; otherwise empty
//
// A plain value: copies are independent and may be read from any thread.
struct TypeDescription {
    std::string name;
    TypeKind kind = TypeKind::Unknown;
    std::string elementName;
    const BuiltinType* builtin = nullptr;
    std::shared_ptr<const StructureLayout> layout;

    [[nodiscard]] bool isList() const noexcept { return isListKind(kind); }
    [[nodiscard]] bool isKnown() const noexcept { return kind != TypeKind::Unknown; }
};

}  // namespace PlexaUnified
