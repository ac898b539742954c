/// @file
/// The signature of a reflected method or property, as data.
#pragma once

#include <string>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified {

class Method;
class Property;

/// One parameter of a method: its type text in the reflection vocabulary ("int", "string",
/// "list(string)", "Contact", "list(Contact)", "callback", an enumeration's or a structure's
/// registered name) and the name the author gave it.
struct ParameterSignature {
    /// The type text.
    std::string type;
    /// The name the author gave.
    std::string name;
};

/// One overload of a method: its name, the return type text ("VOID" when it returns nothing) and
/// its parameters in call order.
struct MethodSignature {
    /// The method's name.
    std::string name;
    /// The return type text, "VOID" for none.
    std::string returnType;
    /// The parameters in call order.
    std::vector<ParameterSignature> parameters;
};

/// One property: its name, its type text, whether it may be set, and whether it is a list.
struct PropertySignature {
    /// The property's name.
    std::string name;
    /// The type text.
    std::string type;
    /// Whether a set is refused.
    bool readOnly = true;
    /// Whether the property is a list.
    bool list = false;
};

/// Implemented by methods that know their signature as data (every builder-made method does).
/// Thread-safety: the signature is fixed at construction and safe to read from any thread.
class PLEXA_EXPORT SignedMethod {
public:
    virtual ~SignedMethod();
    /// The method's signature.
    virtual const MethodSignature& signature() const = 0;
};

/// Implemented by properties that know their signature as data (every builder-made property does).
class PLEXA_EXPORT SignedProperty {
public:
    virtual ~SignedProperty();
    /// The property's signature.
    virtual const PropertySignature& signature() const = 0;
};

/// The signature of a method, or nullptr when the method does not carry one (a hand-written method
/// whose parameters text is free-form). The pointer lives as long as the method.
PLEXA_EXPORT const MethodSignature* signatureOf(const Method& method) noexcept;
/// The signature of a property, or nullptr when the property does not carry one.
PLEXA_EXPORT const PropertySignature* signatureOf(const Property& property) noexcept;

}  // namespace PlexaUnified
