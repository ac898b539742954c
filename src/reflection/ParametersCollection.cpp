// The ordered argument list of a reflected call.
#include "reflection/ParametersCollection.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "reflection/FormalParameter.h"

namespace PlexaUnified {

ParametersCollection::ParametersCollection()
    : parameters_(std::make_shared<std::vector<std::shared_ptr<FormalParameter>>>()) {}

void ParametersCollection::push_back(std::shared_ptr<FormalParameter> parameter) {
    parameters_->push_back(std::move(parameter));
}

std::shared_ptr<FormalParameter> ParametersCollection::at(int index) const {
    // A negative index widens to a huge unsigned value and so fails the same test.
    const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(index));
    if (wide >= parameters_->size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    return (*parameters_)[static_cast<std::size_t>(wide)];
}

FormalParameter* ParametersCollection::get(int index) const {
    const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(index));
    if (wide >= parameters_->size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    return (*parameters_)[static_cast<std::size_t>(wide)].get();
}

int ParametersCollection::size() const {
    return static_cast<int>(parameters_->size());
}

}  // namespace PlexaUnified
