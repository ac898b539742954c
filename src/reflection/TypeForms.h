/// @file
/// What one higher layer attaches to the types of the catalogue: one form per type, kind or
/// built-in.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "reflection/BuiltinType.h"
#include "reflection/TypeDescription.h"
#include "reflection/TypeKind.h"

namespace PlexaUnified {

/// A table of what one layer above reflection needs per type, `Form` being that layer's own type
/// (the D-Bus bridge: a signature and a codec; the shell: a JSON typing). The reflection layer
/// never looks inside a `Form`. A layer fills one table and attaches it once with
/// TypeCatalogue::attach; then TypeCatalogue::formOf\<Form>(description) finds the form of a type:
///
/// ```
///  TypeForms<BusForm> forms;
///  forms.forBuiltin("int", {"i", encodeInt, decodeInt})   // one entry per built-in it encodes
///       .forKind(TypeKind::Enumeration, {"s", ...})        // every enumeration, also new ones
///       .forKind(TypeKind::BusinessObject, {"o", ...});
///  TypeCatalogue::attach(std::move(forms));
/// ```
///
/// find() tries, in this order: an entry for exactly the description's type name, then for a
/// BuiltinValue its built-in's entry, then the entry of its kind; null when none applies. Lists
/// are the layer's to compose: it registers entries for the list kinds, or describes the element
/// (TypeCatalogue::describe(description.elementName)) and builds the list's form from the
/// element's.
///
/// Not thread-safe: fill before attaching; an attached table is only read.
template <class Form>
class TypeForms {
public:
    /// The form of every type of `kind` that has no entry of its own. Replaces an earlier one.
    TypeForms& forKind(TypeKind kind, Form form) {
        kinds_.insert_or_assign(kind, std::move(form));
        return *this;
    }

    /// The form of the built-in value type called `builtinName` (its BuiltinType::name, e.g.
    /// "int", "string"). Replaces an earlier one.
    TypeForms& forBuiltin(std::string builtinName, Form form) {
        builtins_.insert_or_assign(std::move(builtinName), std::move(form));
        return *this;
    }

    /// The form of exactly the type name `typeName`, ahead of its kind's. Replaces an earlier one.
    TypeForms& forType(std::string typeName, Form form) {
        types_.insert_or_assign(std::move(typeName), std::move(form));
        return *this;
    }

    /// The form for `type`, see above; null when none applies. The pointer lives as long as the
    /// table.
    [[nodiscard]] const Form* find(const TypeDescription& type) const {
        if (auto it = types_.find(type.name); it != types_.end())
            return &it->second;
        if (type.kind == TypeKind::BuiltinValue && type.builtin != nullptr) {
            if (auto it = builtins_.find(std::string(type.builtin->name)); it != builtins_.end())
                return &it->second;
        }
        if (auto it = kinds_.find(type.kind); it != kinds_.end())
            return &it->second;
        return nullptr;
    }

private:
    std::map<TypeKind, Form> kinds_;
    std::map<std::string, Form, std::less<>> builtins_;
    std::map<std::string, Form, std::less<>> types_;
};

}  // namespace PlexaUnified
