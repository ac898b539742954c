/// @file
/// The result and argument types of a reflected member's C++ function, as the builder reads them.
#pragma once

#include <functional>
#include <type_traits>

namespace PlexaUnified::detail {

template <class... A>
struct TypeList {};

/// CallShape\<F>: `Result` and `Arguments` (a TypeList) of the call the builder makes. For a member
/// function pointer the arguments are its parameters; for a function pointer or a callable object
/// the first parameter receives the reflected object (T&, const T& or a base of T) and the
/// arguments are the rest.
template <class F, class = void>
struct CallShape {
    static_assert(std::is_void_v<F> && !std::is_void_v<F>,
                  "PlexaUnified reflection: a member is given as a member function pointer "
                  "(&T::name), or as a function or lambda whose first parameter is the object "
                  "(T&) followed by the reflected parameters; an overloaded member function needs "
                  "PlexaUnified::overload<Args...>(&T::name).");
};

template <class R, class C, class... A>
struct CallShape<R (C::*)(A...)> {
    using Result = R;
    using Arguments = TypeList<A...>;
};
template <class R, class C, class... A>
struct CallShape<R (C::*)(A...) const> : CallShape<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct CallShape<R (C::*)(A...) noexcept> : CallShape<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct CallShape<R (C::*)(A...) const noexcept> : CallShape<R (C::*)(A...)> {};

template <class R, class O, class... A>
struct CallShape<R (*)(O, A...)> {
    using Result = R;
    using Arguments = TypeList<A...>;
};
template <class R, class O, class... A>
struct CallShape<R (*)(O, A...) noexcept> : CallShape<R (*)(O, A...)> {};

/// The operator() of a callable object: the object comes first.
template <class Operator>
struct OperatorShape;
template <class L, class R, class O, class... A>
struct OperatorShape<R (L::*)(O, A...) const> {
    using Result = R;
    using Arguments = TypeList<A...>;
};
template <class L, class R, class O, class... A>
struct OperatorShape<R (L::*)(O, A...) const noexcept> : OperatorShape<R (L::*)(O, A...) const> {};
template <class L, class R, class O, class... A>
struct OperatorShape<R (L::*)(O, A...)> : OperatorShape<R (L::*)(O, A...) const> {};

/// Lambdas and other callable objects with one operator().
template <class F>
struct CallShape<F, std::void_t<decltype(&F::operator())>>
    : OperatorShape<decltype(&F::operator())> {};

/// A condition given with a member: callable with the arguments, or with the object first.
template <class When, class T, class... A>
bool holds(const When& when, const T& object, const A&... arguments) {
    if constexpr (std::is_null_pointer_v<When>)
        return true;
    else if constexpr (std::is_invocable_r_v<bool, const When&, const T&, const A&...>)
        return std::invoke(when, object, arguments...);
    else
        return std::invoke(when, arguments...);
}

}  // namespace PlexaUnified::detail

namespace PlexaUnified {

/// Picks one overload of a member function by its parameter types, like pybind11's overload_cast:
///
/// ```
///  .method("removeContact", overload<const std::string&>(&ContactService::removeContact),
///  {"email"})
/// ```
template <class... A>
struct Overload {
    /// The member function `member` with exactly the parameter types A..., unchanged.
    ///@{
    template <class R, class C>
    constexpr auto operator()(R (C::*member)(A...)) const noexcept {
        return member;
    }
    template <class R, class C>
    constexpr auto operator()(R (C::*member)(A...) const) const noexcept {
        return member;
        ///@}
    }
};
template <class... A>
/// `overload<A...>(&C::member)` picks the overload of `member` taking A....
inline constexpr Overload<A...> overload{};

}  // namespace PlexaUnified
