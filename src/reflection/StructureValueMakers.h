/// @file
/// The functions that make values and parameters of one structure type for its generated form.
#pragma once

#include <memory>
#include <vector>

namespace PlexaUnified {

class FormalParameter;

/// What the builder hands to the generated text form of a structure `S` (StructureTextForm) so
/// that the form can work without knowing `S`: values are passed as untyped pointers to `S`. A
/// plain value.
struct StructureValueMakers {
    /// A new default-constructed `S`, deleted with `destroy`.
    void* (*create)() = nullptr;
    /// Deletes a value `create` made.
    void (*destroy)(void* value) = nullptr;
    /// An ActualParameter\<S> holding a copy of the value.
    std::shared_ptr<FormalParameter> (*parameter)(const void* value) = nullptr;
    /// An ActualParameter\<std::shared_ptr\<std::vector\<S>>> of copies of the values, in order.
    std::shared_ptr<FormalParameter> (*list)(const std::vector<const void*>& values) = nullptr;
};

}  // namespace PlexaUnified
