/// @file
/// The arguments of a reflected call read as the C++ types a method expects.
#pragma once

#include <cstddef>
#include <memory>
#include <tuple>
#include <utility>

#include "reflection/ActualParameter.h"
#include "reflection/ParametersCollection.h"

namespace PlexaUnified {

/// Reads the parameters of a reflected call as `ActualParameter<V>...`, the way builder-made
/// methods read them: one count check, one type-identity comparison per argument of exactly that
/// class (a class derived from it, or another one, takes a dynamic cast, so the answer is the
/// one `dynamic_cast` gives), no reference count touched. The adapter for hand-written methods:
///
/// ```
///  bool acceptsParameters(std::shared_ptr<ParametersCollection> parameters) override {
///      return TypedArguments<int, int>(parameters).matches();
///  }
///  std::shared_ptr<ReturnValue> invoke(std::shared_ptr<ParametersCollection> parameters) override
///  {
///      const TypedArguments<int, int> arguments(parameters);
///      if (!arguments)
///          throw std::invalid_argument("add takes two ints");
///      return TypedReturnValue<int>::make("int", add(arguments.value<0>(), arguments.value<1>()));
///  }
/// ```
///
/// `V` are the value types the parameters hold: the scalars, `std::shared_ptr<std::vector<...>>`
/// for lists, or a plug-in's own ActualParameter types. The object refers to the parameters
/// without owning them: use it while the collection it read lives and is not changed (for the
/// length of the call it was handed to). Thread-safety: not thread-safe; read on the calling
/// thread.
template <class... V>
class TypedArguments {
public:
    /// The I-th value type.
    template <std::size_t I>
    using ValueType = std::tuple_element_t<I, std::tuple<V...>>;

    /// Reads `parameters`; matches when it holds exactly `sizeof...(V)` parameters and the I-th
    /// is an `ActualParameter` of the I-th value type. A null collection holds none.
    explicit TypedArguments(const ParametersCollection* parameters) noexcept {
        const auto* list = parameters ? parameters->parameters_.get() : nullptr;
        const std::size_t count = list ? list->size() : 0;
        if (count == sizeof...(V))
            matches_ = read(list, std::index_sequence_for<V...>());
    }
    /// The same, from the handle `Method::invoke` and `acceptsParameters` receive.
    explicit TypedArguments(const std::shared_ptr<ParametersCollection>& parameters) noexcept
        : TypedArguments(parameters.get()) {}

    /// Whether the parameters have the number and the types asked for.
    bool matches() const noexcept { return matches_; }
    /// The same as matches().
    explicit operator bool() const noexcept { return matches_; }

    /// The I-th parameter. Only when matches() is true.
    template <std::size_t I>
    const ActualParameter<ValueType<I>>& parameter() const noexcept {
        return *std::get<I>(typed_);
    }
    /// A copy of the I-th value, as getParameterValue() gives it. Only when matches() is true.
    template <std::size_t I>
    ValueType<I> value() const {
        return std::get<I>(typed_)->getParameterValue();
    }

private:
    template <class List, std::size_t... I>
    bool read(const List* list, std::index_sequence<I...>) noexcept {
        (void)list;  // unused when no argument is asked for
        return (((std::get<I>(typed_) = actualParameterCast<V>((*list)[I].get())) != nullptr) &&
                ...);
    }

    std::tuple<const ActualParameter<V>*...> typed_{};
    bool matches_ = false;
};

}  // namespace PlexaUnified
