/// @file
/// BusType: how one reflection type name travels on D-Bus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified {
struct StructureLayout;
}

namespace PlexaUnified::Bus {

/// The D-Bus form of a reflection type text ("int", "list(string)", "Contact", ...).
///
/// ```
///  | reflection type                         | D-Bus |
///  | int, long (32-bit)                      | i     |
///  | unsigned int                            | u     |
///  | long long                               | x     |
///  | bool                                    | b     |
///  | float                                   | d     |
///  | char                                    | y     |
///  | string, wstring, plexa::SecureString    | s     |
///  | enumeration (registered by a plug-in)   | s (the value's name)        |
///  | structure registered with fields only   | (...) of its fields' types, e.g. (ii) |
///  | other structure (hand-written text)     | s (the structure's text)    |
///  | business object (registered reflector)  | o (its object path, "/" for none) |
///  | list(T) of the above but structures     | a + T's signature           |
///  | list(structure)                         | s (the plug-in's list text) |
///  | callback, list(callback)                | not exported                |
///  | VOID                                    | nothing (no out argument)   |
///  | anything else                           | not exported                |
/// ```
///
/// What a name stands for comes from the type catalogue (TypeCatalogue::describe), the D-Bus form
/// of each kind and built-in from the bridge's one table attached to it; so a type a plug-in
/// registers is known, with its D-Bus form, once the plug-in is loaded, with no edit here. A
/// name registered as a callback never travels, whatever else it is registered as.
/// Thread-safety: `of` reads the reflection registries, which are filled on the dispatcher
/// thread; call it there.
struct PLEXA_EXPORT BusType {
    /// What a reflected type is: void, one of the built-in value types, a plug-in's enumeration,
    /// structure, business object or callback, or a type reflection does not know.
    enum class Kind {
        Void,
        Bool,
        Char,
        Int,
        UnsignedInt,
        Long,
        LongLong,
        Float,
        Text,
        WideText,
        SecureText,
        Enumeration,
        Structure,
        Object,
        Callback,
        Unknown
    };

    std::string reflected;      ///< the type text as given
    Kind kind = Kind::Unknown;  ///< of the element, for a list
    /// Whether the type is a list ("list(...)").
    bool list = false;
    std::string element;    ///< the element type text of a list, else the type text itself
    std::string signature;  ///< empty for Void, Callback and Unknown
    /// A structure that travels as a D-Bus struct: its layout.
    std::shared_ptr<const StructureLayout> layout;
    /// Its fields' types, in order.
    std::vector<BusType> fields;

    /// The D-Bus form of `reflected` (surrounding blanks ignored).
    static BusType of(const std::string& reflected);

    /// Whether the type is "VOID" (a method without a result).
    bool isVoid() const { return kind == Kind::Void; }
    /// Whether values of the type can travel on the bus.
    bool exportable() const { return !signature.empty() || kind == Kind::Void; }
    /// Whether values travel as a D-Bus struct of their fields.
    bool isRecord() const { return layout != nullptr && !list; }
    /// Why a type is not exportable, for the annotations of left-out members.
    std::string problem() const;
};

}  // namespace PlexaUnified::Bus
