/// @file
/// BusInterface: the D-Bus interface made from one reflector.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bus/BusType.h"
#include "foundation/Export.h"
#include "reflection/MemberSignature.h"

namespace PlexaUnified {
class Method;
class Reflector;
}  // namespace PlexaUnified

namespace PlexaUnified::Bus {

/// One argument of an exported method.
struct BusArgument {
    /// The argument's name, from the reflected parameter.
    std::string name;
    /// The argument's type.
    BusType type;
};

/// One exported method: one overload of a reflected method.
struct BusMethod {
    std::string busName;        ///< the D-Bus member name (see BusInterface for the overload rule)
    std::string reflectedName;  ///< the method name the interpreter resolves
    /// The arguments, in order, and the result type.
    ///@{
    std::vector<BusArgument> arguments;
    /// The result type ("VOID" for none).
    BusType result;
    ///@}
    std::string inSignature;  ///< the concatenated argument signatures
};

/// One exported property.
struct BusProperty {
    /// The property's name.
    std::string name;
    /// The property's type.
    BusType type;
    /// Whether Set is refused.
    bool readOnly = true;
};

/// A reflected member that is not exported, and why.
struct BusOmission {
    /// The reflected member's name.
    std::string member;
    /// Why it is not exported.
    std::string reason;
};

/// The methods and properties of a reflector as a D-Bus interface named
/// "org.plexa.Unified." + the reflected type name (characters other than letters, digits and "_"
/// become "_").
///
/// Signatures come from signatureOf() when the member carries one; otherwise from its parameters
/// text, parsed as comma-separated "type name" pairs ("string displayName, string email"; an empty
/// text is no parameters). A member whose text does not parse, or one of whose types cannot travel
/// on the bus (callbacks, types no plug-in registered), is left out and named in an annotation
/// "org.plexa.Unified.Omitted" whose value is "<member>(<parameters text>): <why>"; nothing is
/// guessed.
///
/// Overloads: a method name with one exported overload keeps its name. A name with several gets,
/// per overload, the name + "_" + its D-Bus argument signature ("removeContact_o",
/// "removeContact_s"); an overload without arguments keeps the plain name; when two overloads have
/// the same signature the later ones also get "_2", "_3", ... in the order they were added.
///
/// Thread-safety: `describe` reads the reflector and the registries: dispatcher thread only. The
/// description itself is plain data.
class PLEXA_EXPORT BusInterface {
public:
    /// Describes `reflector` for the reflected type `typeName`.
    static BusInterface describe(const std::string& typeName, Reflector& reflector);

    /// The D-Bus interface name of a reflected type name.
    static std::string interfaceNameOf(const std::string& typeName);

    /// Reads a free-form parameters text into typed parameters with the framework's one reader of
    /// such texts (MemberParameterText); nullopt when it cannot read it.
    static std::optional<std::vector<ParameterSignature>> parseParameters(const std::string& text);

    /// The introspection XML of the interface; `emitting` names the properties whose changes are
    /// signalled.
    std::string toXml(const std::set<std::string>& emitting) const;

    /// The method a call of `member` with arguments of `signature` reaches: the exported name, or
    /// a plain overloaded name whose overloads include exactly one with that signature. Null when
    /// none.
    ///@{
    const BusMethod* findMethod(const std::string& member, const std::string& signature) const;
    const BusProperty* findProperty(const std::string& name) const;
    ///@}
    /// Whether `member` names a reflected member that is left out.
    const BusOmission* findOmission(const std::string& member) const;

    /// The interface name ("org.plexa.Unified." + the reflected type name), the reflected type
    /// name,
    /// and the exported methods, properties and left-out members, in reflection order.
    ///@{
    const std::string& name() const { return name_; }
    const std::string& typeName() const { return typeName_; }
    const std::vector<BusMethod>& methods() const { return methods_; }
    const std::vector<BusProperty>& properties() const { return properties_; }
    const std::vector<BusOmission>& omissions() const { return omissions_; }
    ///@}

private:
    std::set<std::string> describeProperties(Reflector& reflector);
    std::optional<BusMethod> describeMethod(Method& method,
                                            const std::set<std::string>& propertyNames);
    void nameOverloads(const std::string& name, std::vector<BusMethod>& group);

    std::string name_;
    std::string typeName_;
    std::vector<BusMethod> methods_;
    std::vector<BusProperty> properties_;
    std::vector<BusOmission> omissions_;
};

}  // namespace PlexaUnified::Bus
