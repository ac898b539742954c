/// @file
/// The methods the reflection builder makes: one shared binding per overload, bound to an object.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "reflection/CallShape.h"
#include "reflection/MemberSignature.h"
#include "reflection/Method.h"
#include "reflection/ParametersCollection.h"
#include "reflection/ReflectedType.h"
#include "reflection/ReturnValue.h"
#include "reflection/TypedArguments.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaUnified {

namespace detail {

template <class A>
using Reflected = ReflectedType<std::remove_cvref_t<A>>;

/// The arguments of a call to a member taking `A...`, read without a handle taken and with one
/// type-identity comparison per argument of the usual exact class.
template <class... A>
using TypedArgumentsOf = TypedArguments<typename Reflected<A>::Parameter::ValueType...>;

/// "string displayName, string email": the parameters text hand-written methods carry.
inline std::string parametersText(const std::vector<ParameterSignature>& parameters) {
    std::string text;
    for (const auto& parameter : parameters) {
        if (!text.empty())
            text += ", ";
        text += parameter.type + " " + parameter.name;
    }
    return text;
}

}  // namespace detail

/// @cond PLEXA_BUILDER_INTERNALS
/// What every object of one reflected class shares for one method overload: its signature, its
/// check and its call, and the method object it makes for one object. Immutable once built; read
/// from any thread.
template <class T>
class MethodBinding : public std::enable_shared_from_this<MethodBinding<T>> {
public:
    explicit MethodBinding(MethodSignature signature)
        : signature_(std::move(signature)),
          parametersText_(detail::parametersText(signature_.parameters)) {}
    virtual ~MethodBinding() = default;

    /// The method of this overload bound to `object` (held strongly, like a hand-written method).
    std::shared_ptr<Method> bind(const std::shared_ptr<T>& object) const;

    /// Whether the parameters (null holds none) suit this overload for `object`.
    virtual bool accepts(const T& object, const ParametersCollection* parameters) const = 0;
    /// The call; throws std::invalid_argument for parameters that do not suit.
    virtual std::shared_ptr<ReturnValue> invoke(T& object,
                                                const ParametersCollection* parameters) const = 0;

    const MethodSignature& signature() const { return signature_; }
    const std::string& parametersText() const { return parametersText_; }

private:
    MethodSignature signature_;
    std::string parametersText_;
};

/// One overload bound to one object: what a builder-made reflector holds in its methods table.
/// One class per reflected class, whatever the overload. Thread-safety: as the object's member
/// allows.
template <class T>
class BuiltMethod final : public Method, public SignedMethod {
public:
    using Binding = MethodBinding<T>;
    BuiltMethod(std::shared_ptr<const Binding> binding, std::shared_ptr<T> object)
        : Method(binding->signature().returnType, binding->parametersText(),
                 binding->signature().name),
          binding_(std::move(binding)),
          object_(std::move(object)) {}

    /// Whether the parameters (an empty handle holds none) suit this overload: their number, the
    /// dynamic type of each, and the member's condition if it has one.
    bool acceptsParameters(std::shared_ptr<ParametersCollection> parameters) override {
        return binding_->accepts(*object_, parameters.get());
    }
    /// Makes the call. Parameters that do not suit throw std::invalid_argument (the interpreter
    /// asks acceptsParameters first); whatever the member throws passes through.
    std::shared_ptr<ReturnValue> invoke(std::shared_ptr<ParametersCollection> parameters) override {
        return binding_->invoke(*object_, parameters.get());
    }
    const MethodSignature& signature() const override { return binding_->signature(); }

private:
    std::shared_ptr<const Binding> binding_;
    std::shared_ptr<T> object_;
};

template <class T>
std::shared_ptr<Method> MethodBinding<T>::bind(const std::shared_ptr<T>& object) const {
    return std::make_shared<BuiltMethod<T>>(this->shared_from_this(), object);
}

template <class T, class F, class When, class R, class... A>
class FunctionMethodBinding final : public MethodBinding<T> {
public:
    FunctionMethodBinding(MethodSignature signature, F function, When when)
        : MethodBinding<T>(std::move(signature)),
          function_(std::move(function)),
          when_(std::move(when)) {}

    bool accepts(const T& object, const ParametersCollection* parameters) const override {
        const detail::TypedArgumentsOf<A...> typed(parameters);
        if (!typed)
            return false;
        if constexpr (sizeof...(A) == 0)
            return detail::holds(when_, object);
        else
            return acceptsAll(object, typed, std::index_sequence_for<A...>());
    }

    std::shared_ptr<ReturnValue> invoke(T& object,
                                        const ParametersCollection* parameters) const override {
        const detail::TypedArgumentsOf<A...> typed(parameters);
        if (!typed)
            refuse();
        if constexpr (sizeof...(A) == 0)
            return call(object);
        else
            return invokeAll(object, typed, std::index_sequence_for<A...>());
    }

private:
    template <std::size_t... I>
    bool acceptsAll(const T& object, const detail::TypedArgumentsOf<A...>& typed,
                    std::index_sequence<I...>) const {
        if (!(detail::Reflected<A>::valid(typed.template parameter<I>(), false) && ...))
            return false;
        if constexpr (std::is_null_pointer_v<When>)
            return true;
        else
            return detail::holds(when_, object,
                                 detail::Reflected<A>::value(typed.template parameter<I>())...);
    }

    template <std::size_t... I>
    std::shared_ptr<ReturnValue> invokeAll(T& object, const detail::TypedArgumentsOf<A...>& typed,
                                           std::index_sequence<I...>) const {
        if (!(detail::Reflected<A>::valid(typed.template parameter<I>(), false) && ...))
            refuse();
        return call(object, detail::Reflected<A>::value(typed.template parameter<I>())...);
    }

    template <class... V>
    std::shared_ptr<ReturnValue> call(T& object, V&&... values) const {
        if constexpr (std::is_void_v<R>) {
            std::invoke(function_, object, std::forward<V>(values)...);
            return std::make_shared<VoidReturnValue>();
        } else {
            return detail::Reflected<R>::result(
                std::invoke(function_, object, std::forward<V>(values)...));
        }
    }

    [[noreturn]] void refuse() const {
        throw std::invalid_argument("the parameters do not suit method \"" +
                                    this->signature().name + "(" + this->parametersText() + ")\"");
    }

    F function_;
    When when_;
};
/// @endcond

/// The binding of `function` (see CallShape) as method `name` with the parameter names given;
/// throws std::invalid_argument when the number of names differs from the number of parameters.
template <class T, class F, class When>
std::shared_ptr<const MethodBinding<T>> bindMethod(std::string name, F function,
                                                   std::vector<std::string> parameterNames,
                                                   When when) {
    using Shape = detail::CallShape<F>;
    return [&]<class... A>(detail::TypeList<A...>) -> std::shared_ptr<const MethodBinding<T>> {
        if (parameterNames.size() != sizeof...(A))
            throw std::invalid_argument("method \"" + name + "\" has " +
                                        std::to_string(sizeof...(A)) + " parameters but " +
                                        std::to_string(parameterNames.size()) + " names");
        MethodSignature signature{std::move(name), reflectedTypeText<typename Shape::Result>(), {}};
        std::size_t i = 0;
        ((signature.parameters.push_back({reflectedTypeText<A>(), std::move(parameterNames[i++])})),
         ...);
        return std::make_shared<
            FunctionMethodBinding<T, F, When, typename Shape::Result, std::remove_cvref_t<A>...>>(
            std::move(signature), std::move(function), std::move(when));
    }(typename Shape::Arguments());
}

}  // namespace PlexaUnified
