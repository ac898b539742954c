// CallRouter: one method call in, its one answer out.
#include "bus/internal/CallRouter.h"

#include "bus/BusErrors.h"
#include "bus/BusIntrospection.h"
#include "bus/internal/BusDiagnostics.h"
#include "bus/internal/BusPaths.h"
#include "bus/internal/ObjectTable.h"
#include "bus/internal/ValueCodec.h"
#include "foundation/SteadyClock.h"
#include "framework/ExceptionDescriber.h"

namespace PlexaUnified::Bus {

namespace {

using BusPaths::kIntrospectableInterface;
using BusPaths::kObjectManagerInterface;
using BusPaths::kPropertiesInterface;

// Matches on the reflected name, which overloads share, and lists the bus name each one is
// exported under. Two overloads exported as FindA and FindB, taking s and i, give "FindA(s),
// FindB(i)"; the empty-list test keeps a comma from leading the text.
std::string overloadList(const BusInterface& interface, const std::string& name) {
    std::string list;
    for (const BusMethod& each : interface.methods()) {
        if (each.reflectedName == name) {
            list += (list.empty() ? "" : ", ") + each.busName + "(" + each.inSignature + ")";
        }
    }
    return list;
}

// The types s, u and b are the D-Bus codes for string, unsigned 32-bit integer and boolean.
// introspect() puts this text in the root's document only, followed by the diagnostics XML when
// diagnostics are on.
const std::string kBridgeXml = " <interface name=\"" + BusPaths::kBridgeInterface +
                               "\">\n"
                               "  <property name=\"BusName\" type=\"s\" access=\"read\"/>\n"
                               "  <property name=\"ExportedObjects\" type=\"u\" access=\"read\"/>\n"
                               "  <property name=\"Subscriptions\" type=\"u\" access=\"read\"/>\n"
                               "  <property name=\"PendingCalls\" type=\"u\" access=\"read\"/>\n"
                               "  <property name=\"RevealSecrets\" type=\"b\" access=\"read\"/>\n"
                               " </interface>\n";

}  // namespace

// diagnostics may be null; route(), answer() and introspect() each test it before use. status is
// moved into properties_, so no other initializer may read that parameter.
CallRouter::CallRouter(ObjectTable& objects, StepRunner& runner, ValueCodec& codec,
                       BridgeStatus status, BusDiagnostics* diagnostics)
    : objects_(objects),
      runner_(runner),
      codec_(codec),
      properties_(objects, runner, codec, std::move(status), diagnostics),
      diagnostics_(diagnostics) {}

// Meant for failed outcomes: a kind without a case of its own, even Success, becomes kFailed. The
// two service kinds share one bus name, so the difference between them does not survive the trip
// through an answer; outcomeOf() turns that name back into ServiceNotLoaded.
const char* CallRouter::errorNameOf(HostOutcomeKind kind) {
    switch (kind) {
        case HostOutcomeKind::ServiceNotFound:
        case HostOutcomeKind::ServiceNotLoaded:
            return BusErrors::kServiceUnavailable;
        case HostOutcomeKind::MemberNotFound:
            return BusErrors::kUnknownMethod;
        case HostOutcomeKind::ParametersRejected:
            return BusErrors::kInvalidArgs;
        case HostOutcomeKind::PluginThrew:
            return BusErrors::kPluginException;
        case HostOutcomeKind::ValueNotRepresentable:
            return BusErrors::kUnrepresentable;
        case HostOutcomeKind::CapacityExceeded:
            return BusErrors::kLimitsExceeded;
        default:
            return BusErrors::kFailed;
    }
}

// Works back from the finished answer to an outcome kind, so that answers built here, by
// properties_ or by the diagnostics are all classed by one rule. Several names fold into
// MemberNotFound. A name that no test matches ends as InvalidRequest, so a new error name needs a
// line here if it is to be recorded as anything else.
HostOutcomeKind CallRouter::outcomeOf(const Outgoing& answer) {
    if (answer.kind != Outgoing::Kind::Error) {
        return HostOutcomeKind::Success;
    }
    const std::string& name = answer.errorName;
    if (name == BusErrors::kServiceUnavailable)
        return HostOutcomeKind::ServiceNotLoaded;
    if (name == BusErrors::kUnknownObject)
        return HostOutcomeKind::ObjectNotFound;
    if (name == BusErrors::kUnknownMethod || name == BusErrors::kUnknownInterface ||
        name == BusErrors::kUnknownProperty || name == BusErrors::kPropertyReadOnly)
        return HostOutcomeKind::MemberNotFound;
    if (name == BusErrors::kInvalidArgs)
        return HostOutcomeKind::ParametersRejected;
    if (name == BusErrors::kPluginException)
        return HostOutcomeKind::PluginThrew;
    if (name == BusErrors::kUnrepresentable)
        return HostOutcomeKind::ValueNotRepresentable;
    if (name == BusErrors::kLimitsExceeded)
        return HostOutcomeKind::CapacityExceeded;
    return HostOutcomeKind::InvalidRequest;
}

// Without diagnostics the call goes straight to guarded() and the clock is not read. Otherwise the
// answer is finished first and then recorded, which means the measured time covers loading a
// service, converting the values and running the step, but not the recording itself.
Outgoing CallRouter::route(const IncomingCall& call) {
    if (!diagnostics_) {
        return guarded(call);
    }
    const std::int64_t start = plexa::SteadyClock::now();
    Outgoing out = guarded(call);
    const std::int64_t duration = plexa::SteadyClock::now() - start;
    const HostOutcomeKind kind = outcomeOf(out);
    const std::string& name = out.errorName;
    // For these errors the interface and member are whatever the caller wrote, so a fixed label is
    // recorded in place of them. kUnknownProperty is left out on purpose of the test: that name
    // travels in the arguments, while the interface and member are still those of the property
    // call.
    if (kind != HostOutcomeKind::Success &&
        (name == BusErrors::kUnknownObject || name == BusErrors::kUnknownInterface ||
         name == BusErrors::kUnknownMethod)) {
        diagnostics_->record("", "(unknown)", kind, start, duration);
    } else if (kind == HostOutcomeKind::ServiceNotLoaded) {
        // The path is a listed service's; the interface and member may be invented.
        diagnostics_->record(call.path, "(service unavailable)", kind, start, duration);
    } else {
        diagnostics_->record(call.interface, call.member, kind, start, duration);
    }
    return out;
}

// The last stop for exceptions. Those thrown by a step are already turned into an outcome by the
// step runner; this catches what escapes elsewhere, such as while a service is loaded in resolve()
// or a value is converted. The caller therefore still gets one answer, under its own call id.
Outgoing CallRouter::guarded(const IncomingCall& call) {
    try {
        return answer(call);
    } catch (...) {
        // Has to run inside the handler, since it describes the exception being handled at that
        // moment.
        const ExceptionDescriber::Description description = ExceptionDescriber::describeCurrent();
        return Outgoing::error(
            call.id, BusErrors::kPluginException,
            "Plug-in code threw " + (description.category == ExceptionDescriber::Category::Unknown
                                         ? std::string("an unknown exception")
                                         : "an exception: " + description.text));
    }
}

// The order of the tests decides which error wins and which parts of target may be read. The path
// is resolved first, so a bad path is reported even if the interface is wrong too, and a service
// is loaded by the first call to it, whatever the member. Nodes and the root must have returned
// before target.interface is used.
Outgoing CallRouter::answer(const IncomingCall& call) {
    BusTarget target;
    if (auto failure = objects_.resolve(call.path, target)) {
        return Outgoing::error(call.id, failure->name, failure->message);
    }
    const std::string& interface = call.interface;
    const std::string& member = call.member;
    // D-Bus lets a caller leave the interface out, so an empty one is accepted here and in the
    // tests below. It also means that an exported method called Introspect is reached only by a
    // call that names its interface.
    if ((interface == kIntrospectableInterface || interface.empty()) && member == "Introspect") {
        if (!call.signature.empty()) {
            return invalidSignature(call, "", "Introspect");
        }
        return Outgoing::reply(call.id, {BusValue::string(introspect(target))});
    }
    // A node only has children: resolve() sets no interface for it, so nothing past this point
    // applies.
    if (target.kind == BusTarget::Kind::Node) {
        return unknownMember(call);
    }
    // With no interface given, Get, GetAll and Set are taken as property calls before the target's
    // own methods are looked at. An exported method called Get needs its interface named. With the
    // Properties interface given, even an unknown member goes to properties_, which then has to
    // answer it.
    if (interface == kPropertiesInterface ||
        (interface.empty() && (member == "Get" || member == "GetAll" || member == "Set"))) {
        return properties_.handle(call, target);
    }
    // Like a node, the root has no target.interface, so each path through this block returns.
    if (target.kind == BusTarget::Kind::Root) {
        if ((interface == kObjectManagerInterface || interface.empty()) &&
            member == "GetManagedObjects") {
            if (!call.signature.empty()) {
                return invalidSignature(call, "", "GetManagedObjects");
            }
            return Outgoing::reply(call.id, {managedObjects()});
        }
        // When diagnostics are off this interface does not exist for callers: naming it falls
        // through to unknownMember() and is answered as an unknown interface, and a bare
        // WriteTrace as an unknown method.
        if (diagnostics_ && (interface == BusPaths::kDiagnosticsInterface ||
                             (interface.empty() && member == "WriteTrace"))) {
            return diagnostics_->method(call);
        }
        return unknownMember(call);
    }
    // Only services and objects get here, and resolve() has set target.interface for both. An
    // empty interface passes and means the target's own.
    if (!interface.empty() && interface != target.interface->name()) {
        return Outgoing::error(call.id, BusErrors::kUnknownInterface,
                               "No interface \"" + interface + "\" at " + call.path);
    }
    return method(call, target);
}

// Takes the expected signature and the name from the caller because the built-in members have no
// BusMethod. Introspect called with a string gives: Method "Introspect" takes arguments "", the
// call gave "s".
Outgoing CallRouter::invalidSignature(const IncomingCall& call, const std::string& expected,
                                      const std::string& member) {
    return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                           "Method \"" + member + "\" takes arguments \"" + expected +
                               "\", the call gave \"" + call.signature + "\"");
}

// The three standard interfaces are excepted so that a wrong member on one of them is reported as
// an unknown method. Any other named interface is itself reported as unknown, and an empty one
// leaves only the member to blame.
Outgoing CallRouter::unknownMember(const IncomingCall& call) {
    if (!call.interface.empty() && call.interface != kIntrospectableInterface &&
        call.interface != kPropertiesInterface && call.interface != kObjectManagerInterface) {
        return Outgoing::error(call.id, BusErrors::kUnknownInterface,
                               "No interface \"" + call.interface + "\" at " + call.path);
    }
    return Outgoing::error(call.id, BusErrors::kUnknownMethod,
                           "No method \"" + call.member + "\" at " + call.path);
}

Outgoing CallRouter::method(const IncomingCall& call, const BusTarget& target) {
    const BusInterface& interface = *target.interface;
    const BusMethod* found = interface.findMethod(call.member, call.signature);
    if (!found) {
        return notFound(call, interface);
    }
    if (call.signature != found->inSignature) {
        return invalidSignature(call, found->inSignature, found->busName);
    }
    return run(call, target, *found);
}

// Goes from the most specific explanation to the most general, and the first match wins: a method
// left out of the export with its reason, a property called like a method, a name shared by
// overloads, and last a name that is not known at all.
Outgoing CallRouter::notFound(const IncomingCall& call, const BusInterface& interface) {
    if (const BusOmission* omission = interface.findOmission(call.member)) {
        return Outgoing::error(
            call.id, BusErrors::kUnknownMethod,
            "Method \"" + call.member + "\" is not exported: " + omission->reason);
    }
    if (interface.findProperty(call.member)) {
        return Outgoing::error(
            call.id, BusErrors::kUnknownMethod,
            "\"" + call.member + "\" is a property: use org.freedesktop.DBus.Properties");
    }
    // Here the caller used the reflected name, but the methods are exported under bus names. The
    // name does exist, so the error is kInvalidArgs rather than kUnknownMethod, and the message
    // lists the bus names to call instead.
    for (const BusMethod& each : interface.methods()) {
        if (each.reflectedName == call.member) {
            return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                                   "No overload of \"" + call.member + "\" takes arguments \"" +
                                       call.signature + "\"; the overloads are exported as " +
                                       overloadList(interface, call.member));
        }
    }
    // Neither a method nor a property: the interpreter's words for such a step.
    return Outgoing::error(call.id, BusErrors::kUnknownMethod,
                           "No Method or Property named \"" + call.member + "\" was found.");
}

// All arguments are converted before the step starts, so a bad one is refused without any plug-in
// method having run. The signature must already match, which method() sees to.
Outgoing CallRouter::run(const IncomingCall& call, const BusTarget& target,
                         const BusMethod& method) {
    std::vector<std::shared_ptr<FormalParameter>> parameters;
    parameters.reserve(method.arguments.size());
    for (std::size_t i = 0; i < method.arguments.size(); ++i) {
        std::string problem;
        auto parameter = codec_.toParameter(method.arguments[i], call.arguments[i], problem);
        if (!parameter) {
            // Counts from 1 for the reader: a problem at i = 1 is reported as "Argument 2".
            return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                                   "Argument " + std::to_string(i + 1) + " (\"" +
                                       method.arguments[i].name + "\"): " + problem);
        }
        parameters.push_back(std::move(parameter));
    }
    // The runner is given the reflected name, since the bus name of an overload exists only on the
    // bus.
    StepOutcome outcome = runner_.run(target, method.reflectedName, parameters);
    if (!outcome.ok()) {
        return Outgoing::error(call.id, errorNameOf(outcome.kind), outcome.message);
    }
    // Tested before the conversion, so a void method answers with an empty body whatever
    // outcome.value holds.
    if (method.result.isVoid()) {
        return Outgoing::reply(call.id, {});
    }
    BusFailure failure;
    // The step has already run by now. A result the codec cannot convert turns the answer into an
    // error, but what the method did stays done.
    auto value = codec_.toBus(method.result, outcome.value, failure);
    if (!value) {
        return Outgoing::error(call.id, failure.name,
                               "Method \"" + method.busName + "\" answered " + failure.message);
    }
    return Outgoing::reply(call.id, {std::move(*value)});
}

// Mirrors the three shapes resolve() can give: a node has children only, the root has the bridge's
// XML and children, and a service or object has its interface and no children.
std::string CallRouter::introspect(const BusTarget& target) {
    if (target.kind == BusTarget::Kind::Node) {
        return BusIntrospection::document("", target.children, false, false);
    }
    if (target.kind == BusTarget::Kind::Root) {
        return BusIntrospection::document(
            diagnostics_ ? kBridgeXml + BusDiagnostics::introspectionXml() : kBridgeXml,
            target.children, true, true);
    }
    // emitting is read anew for each request, so the XML follows the current state of the
    // subscriptions. The pointer is set by resolve() for services and objects alike.
    return BusIntrospection::document(target.interface->toXml(target.subscriptions->emitting), {},
                                      false, true);
}

// Needs a resolved service or object, as it reads target.interface. The result is a dictionary
// with one entry, from the interface name to all its properties.
BusValue CallRouter::interfacesOf(const BusTarget& target) {
    return BusValue::array(
        "{sa{sv}}",
        {BusValue::dictEntry(BusValue::string(target.interface->name()), properties_.all(target))});
}

// Resolves each path as an ordinary call would, so asking for the managed objects also loads the
// services not loaded yet.
BusValue CallRouter::managedObjects() {
    std::vector<BusValue> entries;
    // Works on a copied list of paths, because resolving and reading properties may add objects to
    // the table meanwhile. Each path gets a fresh target, since resolve() fills in only the fields
    // its kind needs.
    auto add = [&](const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            BusTarget target;
            if (objects_.resolve(path, target)) {
                continue;  // a service that cannot be loaded, or an object that is gone
            }
            entries.push_back(
                BusValue::dictEntry(BusValue::objectPath(path), interfacesOf(target)));
        }
    };
    add(objects_.servicePaths());  // loads them: their objects follow
    add(objects_.objectPaths());
    // The element type is spelled out because an array without entries still needs a signature.
    return BusValue::array("{oa{sa{sv}}}", std::move(entries));
}

}  // namespace PlexaUnified::Bus
