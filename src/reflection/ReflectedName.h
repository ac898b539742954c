/// @file
/// The reflected type name of a C++ type that plug-ins define.
#pragma once

#include <concepts>
#include <string_view>
#include <type_traits>

namespace PlexaUnified {

/// The name under which a plug-in type (business object, callback, enumeration, structure) is
/// known to reflection: the text request parameters and type texts use for it ("Contact",
/// "PresenceStatus"). A type gets one in any of three ways:
///
/// ```
///  class Contact : ... { public: static constexpr const char* kReflectedName = "Contact"; };
/// ```
///
/// ```
///  namespace PlexaSamples::Presence {             // beside the type, in its own namespace
///  enum class PresenceStatus { Available, Away };
///  PLEXA_REFLECTED_NAME_HERE(PresenceStatus, "PresenceStatus");
///  }
/// ```
///
/// ```
///  PLEXA_REFLECTED_NAME(PlexaSamples::Presence::PresenceStatus, "PresenceStatus");  // global
/// ```
///
/// The second form declares, in the type's namespace, the function the builder finds by
/// argument-dependent lookup (`constexpr std::string_view plexaReflectedName(
/// std::type_identity<T>)`); it serves enumerations and classes one cannot change, without
/// leaving the plug-in's namespace. The third (at global scope) does the same for types of other
/// libraries. A member name wins over the function. The builder (ReflectionBuilder.h) reads the
/// name at compile time to write type texts.
template <class T>
struct ReflectedName {};

/// A type with a member `kReflectedName` is named by it.
template <class T>
requires requires {
    { T::kReflectedName } -> std::convertible_to<std::string_view>;
}
struct ReflectedName<T> {
    /// The reflected name.
    static constexpr std::string_view value = T::kReflectedName;
};

template <class T>
requires(!requires { T::kReflectedName; }) && requires {
    { plexaReflectedName(std::type_identity<T>{}) } -> std::convertible_to<std::string_view>;
}
struct ReflectedName<T> {
    static constexpr std::string_view value = plexaReflectedName(std::type_identity<T>{});
};

/// True for types that have a reflected name.
template <class T>
concept NamedReflectedType = requires {
    { ReflectedName<T>::value } -> std::convertible_to<std::string_view>;
};

}  // namespace PlexaUnified

/// Gives `Type` the reflected name `Name` (a string literal). Use at global scope.
#define PLEXA_REFLECTED_NAME(Type, Name)                \
    template <>                                         \
    struct PlexaUnified::ReflectedName<Type> {          \
        static constexpr std::string_view value = Name; \
    }

/// Gives `Type` the reflected name `Name` (a string literal). Use in the namespace that declares
/// `Type`, after its declaration: it defines the plexaReflectedName function described above.
#define PLEXA_REFLECTED_NAME_HERE(Type, Name)                       \
    [[maybe_unused]] constexpr std::string_view plexaReflectedName( \
        std::type_identity<Type>) noexcept {                        \
        return Name;                                                \
    }                                                               \
    static_assert(true, "")
