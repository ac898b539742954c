/// @file
/// One field of a structure registered with fields, as its generated text form reads and writes it.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "foundation/SecureString.h"
#include "reflection/Long.h"

namespace PlexaUnified {

class FormalParameter;
class ReturnValue;

/// How a field value of one type is written as text, read from text and taken from a parameter
/// of that type. The field is passed as an untyped pointer to the field's C++ value; a
/// StructureFieldAccess finds the field inside a structure. One codec per field type serves every
/// structure: the built-in ones live in the framework (builtinFieldCodec), an enumeration's is
/// made by the builder.
///
/// Thread-safety: immutable; any thread.
class PLEXA_EXPORT StructureFieldCodec {
public:
    virtual ~StructureFieldCodec();

    /// The field's text (as its type renders a result).
    [[nodiscard]] virtual std::string write(const void* field) const = 0;
    /// Sets the field from `text` (as its type parses a parameter); false when the text is refused.
    [[nodiscard]] virtual bool read(void* field, const std::string& text) const = 0;
    /// Sets the field from a parameter of the field's type; false for a parameter of another type.
    [[nodiscard]] virtual bool take(void* field, const FormalParameter* parameter) const = 0;
    /// The field's value as a result (what the structure's reflector answers for the field).
    [[nodiscard]] virtual std::shared_ptr<ReturnValue> result(const void* field) const = 0;
};

/// Where a field sits in a structure: the builder makes one per data member.
///
/// Thread-safety: immutable; any thread.
class PLEXA_EXPORT StructureFieldAccess {
public:
    virtual ~StructureFieldAccess();
    /// The field inside `structure`, which points to a structure of the type the access was made
    /// for.
    ///@{
    [[nodiscard]] virtual void* of(void* structure) const = 0;
    [[nodiscard]] const void* of(const void* structure) const {
        return of(const_cast<void*>(structure));
    }
    ///@}
};

/// The codec of the built-in value type `M` (every built-in but plexa::SecureString, whose text
/// would show in the structure's). Lives as long as the library.
template <class M>
const StructureFieldCodec& builtinFieldCodec();

// The instantiations the framework library provides.
/// @cond PLEXA_EXPLICIT_INSTANTIATIONS
extern template PLEXA_EXPORT const StructureFieldCodec& builtinFieldCodec<int>();
extern template PLEXA_EXPORT const StructureFieldCodec& builtinFieldCodec<unsigned int>();
extern template PLEXA_EXPORT const StructureFieldCodec& builtinFieldCodec<float>();
extern template PLEXA_EXPORT const StructureFieldCodec& builtinFieldCodec<bool>();
extern template PLEXA_EXPORT const StructureFieldCodec& builtinFieldCodec<Long>();
extern template PLEXA_EXPORT const StructureFieldCodec& builtinFieldCodec<char>();
extern template PLEXA_EXPORT const StructureFieldCodec& builtinFieldCodec<std::string>();
extern template PLEXA_EXPORT const StructureFieldCodec& builtinFieldCodec<std::wstring>();
extern template PLEXA_EXPORT const StructureFieldCodec& builtinFieldCodec<long long>();
/// @endcond

}  // namespace PlexaUnified
