// BusInterface: the D-Bus interface made from one reflector.
#include "bus/BusInterface.h"

#include <map>

#include "bus/BusIntrospection.h"
#include "reflection/MemberParameterText.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"

namespace PlexaUnified::Bus {

namespace {

// D-Bus limits member names to 255 ASCII letters, digits and underscores, with no digit in front.
// The ranges are spelled out because the character functions of the C library depend on the
// locale.
bool isMemberName(const std::string& name) {
    if (name.empty() || name.size() > 255) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string BusInterface::interfaceNameOf(const std::string& typeName) {
    std::string element;
    for (char c : typeName) {
        const bool keep =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        element += keep ? c : '_';
    }
    // An element of a D-Bus interface name may be neither empty nor start with a digit: "3DView"
    // becomes "_3DView", and an empty type name becomes "_".
    if (element.empty() || (element[0] >= '0' && element[0] <= '9')) {
        element = "_" + element;
    }
    return "org.plexa.Unified." + element;
}

std::optional<std::vector<ParameterSignature>> BusInterface::parseParameters(
    const std::string& text) {
    MemberParameterText::Result read = MemberParameterText::parse(text);
    if (!read.readable) {
        return std::nullopt;
    }
    return std::move(read.parameters);
}

std::set<std::string> BusInterface::describeProperties(Reflector& reflector) {
    std::set<std::string> propertyNames;
    const auto properties = reflector.Properties();
    for (const std::string& name : properties->getPropertyNames()) {
        propertyNames.insert(name);
        const auto property = properties->getProperty(name);
        if (!property) {
            continue;
        }
        const PropertySignature* signature = signatureOf(*property);
        BusProperty exported;
        exported.name = name;
        exported.type = BusType::of(signature ? signature->type : property->getType());
        exported.readOnly = signature ? signature->readOnly : property->isReadOnly();
        if (!isMemberName(name)) {
            omissions_.push_back({name, "\"" + name + "\" is no D-Bus member name"});
        } else if (!exported.type.exportable() || exported.type.isVoid()) {
            omissions_.push_back({name, exported.type.isVoid() ? "a VOID property has no value"
                                                               : exported.type.problem()});
        } else {
            properties_.push_back(std::move(exported));
        }
    }
    return propertyNames;
}

std::optional<BusMethod> BusInterface::describeMethod(Method& method,
                                                      const std::set<std::string>& propertyNames) {
    const std::string name = method.getMethodName();
    const MethodSignature* signature = signatureOf(method);
    const std::optional<std::vector<ParameterSignature>> parameters =
        signature ? std::optional(signature->parameters) : parseParameters(method.getParameters());
    const std::string label = name + "(" + method.getParameters() + ")";
    if (propertyNames.count(name) != 0) {
        omissions_.push_back(
            {label, "a property of the same name hides the method from the interpreter"});
        return std::nullopt;
    }
    if (!isMemberName(name)) {
        omissions_.push_back({label, "\"" + name + "\" is no D-Bus member name"});
        return std::nullopt;
    }
    if (!parameters) {
        omissions_.push_back({label, "the parameters text \"" + method.getParameters() +
                                         "\" does not parse into typed parameters"});
        return std::nullopt;
    }
    BusMethod exported;
    exported.reflectedName = name;
    exported.result = BusType::of(signature ? signature->returnType : method.getReturnType());
    std::string problem;
    if (!exported.result.exportable()) {
        problem = "the result: " + exported.result.problem();
    }
    for (const ParameterSignature& parameter : *parameters) {
        BusArgument argument{parameter.name, BusType::of(parameter.type)};
        if (problem.empty() && (!argument.type.exportable() || argument.type.isVoid())) {
            problem = "parameter \"" + parameter.name + "\": " +
                      (argument.type.isVoid() ? std::string("VOID is no parameter type")
                                              : argument.type.problem());
        }
        exported.inSignature += argument.type.signature;
        exported.arguments.push_back(std::move(argument));
    }
    if (!problem.empty()) {
        omissions_.push_back({label, problem});
        return std::nullopt;
    }
    return exported;
}

void BusInterface::nameOverloads(const std::string& name, std::vector<BusMethod>& group) {
    if (group.size() == 1) {
        group.front().busName = name;
        methods_.push_back(std::move(group.front()));
        return;
    }
    std::set<std::string> used;
    for (BusMethod& method : group) {
        std::string candidate = method.inSignature.empty() ? name : name + "_" + method.inSignature;
        for (int n = 2; used.count(candidate) != 0; ++n) {
            candidate = name + "_" + method.inSignature + "_" + std::to_string(n);
        }
        used.insert(candidate);
        method.busName = candidate;
        methods_.push_back(std::move(method));
    }
}

BusInterface BusInterface::describe(const std::string& typeName, Reflector& reflector) {
    BusInterface interface;
    interface.typeName_ = typeName;
    interface.name_ = interfaceNameOf(typeName);
    // Properties first: the interpreter resolves a step as a property before a method, so a
    // method that shares a property's name is unreachable.
    const std::set<std::string> propertyNames = interface.describeProperties(reflector);
    std::map<std::string, std::vector<BusMethod>> overloads;
    std::vector<std::string> order;
    for (const auto& method : reflector.Methods()->getMethods()) {
        if (!method) {
            continue;
        }
        if (auto exported = interface.describeMethod(*method, propertyNames)) {
            if (overloads.find(exported->reflectedName) == overloads.end()) {
                order.push_back(exported->reflectedName);
            }
            overloads[exported->reflectedName].push_back(std::move(*exported));
        }
    }
    for (const std::string& name : order) {
        interface.nameOverloads(name, overloads[name]);
    }
    return interface;
}

// Exported names are tried first, without looking at `signature`, so a caller must still compare
// the arguments with the method it gets. Only then is `member` taken as a reflected name and
// narrowed down by signature.
const BusMethod* BusInterface::findMethod(const std::string& member,
                                          const std::string& signature) const {
    for (const BusMethod& method : methods_) {
        if (method.busName == member) {
            return &method;
        }
    }
    const BusMethod* match = nullptr;
    for (const BusMethod& method : methods_) {
        if (method.reflectedName == member && method.inSignature == signature) {
            // Two overloads with the same signature cannot be told apart by the plain name, so the
            // call gets null and must use the exported name, such as "find_s_2".
            if (match) {
                return nullptr;
            }
            match = &method;
        }
    }
    return match;
}

// Null covers both an unknown property and one left out; `findOmission` tells the two apart.
const BusProperty* BusInterface::findProperty(const std::string& name) const {
    for (const BusProperty& property : properties_) {
        if (property.name == name) {
            return &property;
        }
    }
    return nullptr;
}

// Properties are listed by bare name and methods as "name(parameters)", hence the two comparisons.
// Including the parenthesis in the prefix keeps "get" from matching "getAll(...)". If several
// overloads were left out, the first one's reason is returned.
const BusOmission* BusInterface::findOmission(const std::string& member) const {
    for (const BusOmission& omission : omissions_) {
        if (omission.member == member ||
            omission.member.compare(0, member.size() + 1, member + "(") == 0) {
            return &omission;
        }
    }
    return nullptr;
}

std::string BusInterface::toXml(const std::set<std::string>& emitting) const {
    using BusIntrospection::escape;
    std::string xml = " <interface name=\"" + escape(name_) + "\">\n";
    for (const BusMethod& method : methods_) {
        xml += "  <method name=\"" + escape(method.busName) + "\">\n";
        for (const BusArgument& argument : method.arguments) {
            xml += "   <arg name=\"" + escape(argument.name) + "\" type=\"" +
                   argument.type.signature + "\" direction=\"in\"/>\n";
        }
        if (!method.result.isVoid()) {
            xml += "   <arg name=\"result\" type=\"" + method.result.signature +
                   "\" direction=\"out\"/>\n";
        }
        // Written only for renamed overloads, so a client can trace "find_s" back to "find".
        if (method.busName != method.reflectedName) {
            xml += "   <annotation name=\"org.plexa.Unified.ReflectedName\" value=\"" +
                   escape(method.reflectedName) + "\"/>\n";
        }
        xml += "  </method>\n";
    }
    for (const BusProperty& property : properties_) {
        xml += "  <property name=\"" + escape(property.name) + "\" type=\"" +
               property.type.signature + "\" access=\"" +
               (property.readOnly ? "read" : "readwrite") + "\">\n";
        // Written for "false" too, because D-Bus readers assume "true" when this annotation is
        // absent.
        xml += "   <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"" +
               std::string(emitting.count(property.name) != 0 ? "true" : "false") + "\"/>\n";
        xml += "  </property>\n";
    }
    // Reasons quote names and type texts, so they contain quotation marks that would end the
    // attribute early if not escaped.
    for (const BusOmission& omission : omissions_) {
        xml += "  <annotation name=\"org.plexa.Unified.Omitted\" value=\"" +
               escape(omission.member + ": " + omission.reason) + "\"/>\n";
    }
    xml += " </interface>\n";
    return xml;
}

}  // namespace PlexaUnified::Bus
