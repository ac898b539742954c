// The reflected type name of a C++ type that plug-ins define.
#pragma once

#include <concepts>
#include <string_view>

namespace PlexaUnified {

// The name under which a plug-in type (business object, callback, enumeration, structure) is
// known to reflection: the text request parameters and type texts use for it ("Contact",
// "PresenceStatus"). A type gets one in either of two ways:
//
//   class Contact : ... { public: static constexpr const char* kReflectedName = "Contact"; };
//   PLEXA_REFLECTED_NAME(PlexaSamples::Presence::PresenceStatus, "PresenceStatus");
//
// The second form (at global scope) serves enumerations and classes one cannot change. The
// builder (ReflectionBuilder.h) reads the name at compile time to write type texts.
template <class T>
struct ReflectedName {};

// A type with a member `kReflectedName` is named by it.
template <class T>
requires requires {
    { T::kReflectedName } -> std::convertible_to<std::string_view>;
}
struct ReflectedName<T> {
    // The reflected name.
    static constexpr std::string_view value = T::kReflectedName;
};

// True for types that have a reflected name.
template <class T>
concept NamedReflectedType = requires {
    { ReflectedName<T>::value } -> std::convertible_to<std::string_view>;
};

}  // namespace PlexaUnified

// Gives `Type` the reflected name `Name` (a string literal). Use at global scope.
#define PLEXA_REFLECTED_NAME(Type, Name)                \
    template <>                                         \
    struct PlexaUnified::ReflectedName<Type> {          \
        static constexpr std::string_view value = Name; \
    }
