// Helpers for reading the typed parameters of a reflected call.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "reflection/ActualParameter.h"
#include "reflection/FormalParameter.h"
#include "reflection/ParametersCollection.h"

namespace PlexaSamples {

// The parameter at `index` as an ActualParameter<T>, or null when there is none there or it
// holds another value type.
template <typename T>
const PlexaUnified::ActualParameter<T>* parameterAt(
    const std::shared_ptr<PlexaUnified::ParametersCollection>& parameters, int index) {
    if (!parameters || index < 0 || index >= parameters->size())
        return nullptr;
    return dynamic_cast<const PlexaUnified::ActualParameter<T>*>(parameters->at(index).get());
}

// The number of parameters; an empty handle counts as none.
inline int parameterCount(const std::shared_ptr<PlexaUnified::ParametersCollection>& parameters) {
    return parameters ? parameters->size() : 0;
}

namespace detail {
template <typename... T, std::size_t... I>
bool holdsTypes(const std::shared_ptr<PlexaUnified::ParametersCollection>& parameters,
                std::index_sequence<I...>) {
    return ((parameterAt<T>(parameters, static_cast<int>(I)) != nullptr) && ...);
}
}  // namespace detail

// True when the collection holds exactly one parameter per listed type, in that order (an
// empty handle holds none, so acceptsTypes<>() accepts it).
template <typename... T>
bool acceptsTypes(const std::shared_ptr<PlexaUnified::ParametersCollection>& parameters) {
    if (parameterCount(parameters) != static_cast<int>(sizeof...(T)))
        return false;
    return detail::holdsTypes<T...>(parameters, std::index_sequence_for<T...>());
}

// The value of the parameter at `index`, which the caller has checked (acceptsTypes) to hold
// a T.
template <typename T>
T valueAt(const std::shared_ptr<PlexaUnified::ParametersCollection>& parameters, int index) {
    return parameterAt<T>(parameters, index)->getParameterValue();
}

}  // namespace PlexaSamples
