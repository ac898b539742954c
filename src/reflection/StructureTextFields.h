/// @file
/// What the builder collects of a structure's fields for the structure's generated text form.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "reflection/StructureFieldCodec.h"
#include "reflection/StructureValueMakers.h"

namespace PlexaUnified {

class StructureTextForm;

/// The layout, and a codec and an access per field, that structure\<S>().field(...) collects;
/// from them registerForm() makes and registers the structure's StructureTextForm when every field
/// has a text form.
///
/// Not thread-safe: filled while the plug-in registers its reflection.
class PLEXA_EXPORT StructureTextFields {
public:
    StructureTextFields();
    StructureTextFields(const StructureTextFields&) = delete;
    StructureTextFields& operator=(const StructureTextFields&) = delete;
    ~StructureTextFields();

    /// A field; a null `codec` marks a field without text form (no generated form then).
    void add(std::string name, std::string type, const StructureFieldCodec* codec,
             std::shared_ptr<const StructureFieldAccess> access);

    /// Makes the form of `typeName` and registers it (StructureTextForm::register_) when every
    /// field has a text form; otherwise registers nothing and gives an empty handle.
    std::shared_ptr<const StructureTextForm> registerForm(std::string typeName,
                                                          StructureValueMakers makers) const;

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

}  // namespace PlexaUnified
