/// @file
/// The fields of a structure registered with fields, as the type catalogue shows them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reflection/StructureFieldType.h"

namespace PlexaUnified {

class FormalParameter;

/// What a structure registered through structure\<S>().field(...) (without hand-written text
/// conversions) tells hosts: its fields in registration order, and how its parameter is made from
/// one parameter per field. A host that carries the structure as a record of its fields (the D-Bus
/// bridge sends a struct) decodes each field to a parameter of the field's type and asks
/// `fromFields` for the structure's parameter; the field values of a structure result are the
/// properties of the result's reflector, named after the fields.
///
/// Thread-safety: made while the plug-in registers its reflection, constant afterwards; read from
/// any thread.
struct StructureLayout {
    /// The structure's reflected name.
    std::string typeName;
    /// The fields in registration order.
    std::vector<StructureFieldType> fields;
    /// The structure's parameter made from exactly one parameter per field, in field order, each of
    /// the field's type (an ActualParameter of the field's C++ type); an empty handle for a wrong
    /// count or a parameter of another type. Never throws.
    std::function<std::shared_ptr<FormalParameter>(
        const std::vector<std::shared_ptr<FormalParameter>>& fieldValues)>
        fromFields;
};

}  // namespace PlexaUnified
