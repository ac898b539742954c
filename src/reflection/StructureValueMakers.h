// The functions that make values and parameters of one structure type for its generated form.
#pragma once

#include <memory>
#include <vector>

namespace PlexaUnified {

class FormalParameter;

// What the builder hands to the generated text form of a structure `S` (StructureTextForm) so
// that the form can work without knowing `S`: values are passed as untyped pointers to `S`.
//
//   create     a new default-constructed `S` (deleted with `destroy`)
//   parameter  an ActualParameter<S> holding a copy of the value
//   list       an ActualParameter<std::shared_ptr<std::vector<S>>> of copies, in order
struct StructureValueMakers {
    void* (*create)() = nullptr;
    void (*destroy)(void* value) = nullptr;
    std::shared_ptr<FormalParameter> (*parameter)(const void* value) = nullptr;
    std::shared_ptr<FormalParameter> (*list)(const std::vector<const void*>& values) = nullptr;
};

}  // namespace PlexaUnified
