/// @file
/// The generated text form of a structure registered with fields, and its registration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "reflection/StructureFieldCodec.h"
#include "reflection/StructureFieldType.h"
#include "reflection/StructureValueMakers.h"

namespace PlexaUnified {

class FormalParameter;

/// The text form of one structure type made from its fields (syntax: FieldText), independent of
/// the structure's C++ type: the builder hands in, per field, its codec and its access, and three
/// functions that make a value, a parameter of a value and a list parameter of values of that
/// type.
///
/// register_() puts the "Name" and "list(Name)" parameter factories into ActualParameterFactory
/// and the layout into the type catalogue (replacing earlier ones of that name).
///
/// Thread-safety: immutable once made; register while the plug-in registers its reflection.
class PLEXA_EXPORT StructureTextForm {
public:
    /// The functions that make values and parameters of the structure type.
    using Makers = StructureValueMakers;

    /// How one field is read and written, and where it sits in the structure.
    struct Field {
        const StructureFieldCodec* codec;  ///< lives as long as the library
        /// Finds the field inside a structure value.
        std::shared_ptr<const StructureFieldAccess> access;
    };

    /// The form of `typeName`: `fields` are the fields' names and type texts in registration
    /// order, `codecs` their codecs and accesses in the same order. Registers nothing (register_).
    StructureTextForm(std::string typeName, std::vector<StructureFieldType> fields,
                      std::vector<Field> codecs, Makers makers);

    /// The structure's text: the fields' texts, escaped, joined by ",".
    [[nodiscard]] std::string write(const void* value) const;

    /// The parameter of the structure read from `text`, or an empty handle when the text is
    /// refused.
    [[nodiscard]] std::shared_ptr<FormalParameter> parameterOf(const std::string& text) const;

    /// The list parameter of the structures read from a list text (elements separated by
    /// unescaped ";"; the empty text is the empty list), or an empty handle.
    [[nodiscard]] std::shared_ptr<FormalParameter> listParameterOf(const std::string& text) const;

    /// Registers the parameter factories and the layout of `form`'s type.
    static void register_(const std::shared_ptr<const StructureTextForm>& form);

private:
    struct Value;
    [[nodiscard]] bool read(const std::string& text, void* value) const;
    std::shared_ptr<FormalParameter> fromFields(
        const std::vector<std::shared_ptr<FormalParameter>>& values) const;

    std::string typeName_;
    std::vector<StructureFieldType> fields_;
    std::vector<Field> codecs_;
    Makers makers_;
};

}  // namespace PlexaUnified
