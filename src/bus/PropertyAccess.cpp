// PropertyAccess: org.freedesktop.DBus.Properties on the bridge's paths.
#include "bus/internal/PropertyAccess.h"

#include "bus/BusErrors.h"
#include "bus/internal/BusDiagnostics.h"
#include "bus/internal/BusPaths.h"
#include "bus/internal/CallRouter.h"
#include "bus/internal/ObjectTable.h"
#include "bus/internal/StepRunner.h"
#include "bus/internal/ValueCodec.h"
#include "foundation/Logging.h"

namespace PlexaUnified::Bus {

namespace {

PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("bus-bridge");
    return instance;
}

constexpr const char* kFile = "src/bus/PropertyAccess";

BusValue entry(const std::string& name, BusValue value) {
    return BusValue::dictEntry(BusValue::string(name), BusValue::variant(std::move(value)));
}

}  // namespace

PropertyAccess::PropertyAccess(ObjectTable& objects, StepRunner& runner, ValueCodec& codec,
                               BridgeStatus status, BusDiagnostics* diagnostics)
    : objects_(objects),
      runner_(runner),
      codec_(codec),
      status_(std::move(status)),
      diagnostics_(diagnostics) {}

Outgoing PropertyAccess::handle(const IncomingCall& call, const BusTarget& target) {
    const std::string& member = call.member;
    if (member != "Get" && member != "GetAll" && member != "Set") {
        return Outgoing::error(call.id, BusErrors::kUnknownMethod,
                               "No method \"" + member + "\" at " + call.path);
    }
    const std::string expected = member == "Get" ? "ss" : member == "GetAll" ? "s" : "ssv";
    if (call.signature != expected) {
        return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                               "Method \"" + member + "\" takes arguments \"" + expected +
                                   "\", the call gave \"" + call.signature + "\"");
    }
    const bool root = target.kind == BusTarget::Kind::Root;
    const std::string& asked = call.arguments[0].asString();
    if (root && diagnostics_) {
        if (asked == BusPaths::kDiagnosticsInterface) {
            return onDiagnostics(call);
        }
        if (member == "GetAll" && asked.empty()) {
            std::vector<BusValue> entries = bridge().children();
            const BusValue diagnostics = diagnostics_->properties();
            for (const BusValue& each : diagnostics.children()) {
                entries.push_back(each);
            }
            return Outgoing::reply(call.id, {BusValue::array("{sv}", std::move(entries))});
        }
    }
    const std::string& interfaceName = root ? BusPaths::kBridgeInterface : target.interface->name();
    // An empty interface name in GetAll asks for every interface; there is only one.
    if (asked != interfaceName && !(member == "GetAll" && asked.empty())) {
        return Outgoing::error(call.id, BusErrors::kUnknownInterface,
                               "No interface \"" + asked + "\" at " + call.path);
    }
    if (member == "GetAll") {
        return Outgoing::reply(call.id, {root ? bridge() : all(target)});
    }
    const std::string& name = call.arguments[1].asString();
    if (root) {
        return onRoot(call, name);
    }
    return member == "Get" ? get(call, target, name) : set(call, target, name);
}

Outgoing PropertyAccess::onRoot(const IncomingCall& call, const std::string& name) {
    if (call.member == "Set") {
        return Outgoing::error(call.id, BusErrors::kPropertyReadOnly,
                               "Property \"" + name + "\" is read-only.");
    }
    const BusValue values = bridge();
    for (const BusValue& each : values.children()) {
        if (each.children()[0].asString() == name) {
            return Outgoing::reply(call.id, {each.children()[1]});
        }
    }
    return Outgoing::error(call.id, BusErrors::kUnknownProperty,
                           "No property \"" + name + "\" in " + BusPaths::kBridgeInterface);
}

Outgoing PropertyAccess::onDiagnostics(const IncomingCall& call) {
    if (call.member == "GetAll") {
        return Outgoing::reply(call.id, {diagnostics_->properties()});
    }
    const std::string& name = call.arguments[1].asString();
    if (!BusDiagnostics::hasProperty(name)) {
        return Outgoing::error(
            call.id, BusErrors::kUnknownProperty,
            "No property \"" + name + "\" in " + BusPaths::kDiagnosticsInterface);
    }
    if (call.member == "Set") {
        return Outgoing::error(call.id, BusErrors::kPropertyReadOnly,
                               "Property \"" + name + "\" is read-only.");
    }
    return Outgoing::reply(call.id, {BusValue::variant(*diagnostics_->property(name))});
}

// Why `name` is no exported property of `interface`; nothing runs to find out.
std::optional<BusFailure> PropertyAccess::unknown(const BusInterface& interface,
                                                  const std::string& name) {
    if (interface.findProperty(name)) {
        return std::nullopt;
    }
    if (const BusOmission* omission = interface.findOmission(name)) {
        return BusFailure{BusErrors::kUnknownProperty,
                          "Property \"" + name + "\" is not exported: " + omission->reason};
    }
    for (const BusMethod& each : interface.methods()) {
        if (each.reflectedName == name || each.busName == name) {
            return BusFailure{BusErrors::kUnknownProperty,
                              "\"" + name + "\" is a method, not a property"};
        }
    }
    return BusFailure{BusErrors::kUnknownProperty,
                      "No Method or Property named \"" + name + "\" was found."};
}

Outgoing PropertyAccess::get(const IncomingCall& call, const BusTarget& target,
                             const std::string& name) {
    if (auto failure = unknown(*target.interface, name)) {
        return Outgoing::error(call.id, failure->name, failure->message);
    }
    BusFailure failure;
    auto value = read(target, *target.interface->findProperty(name), failure);
    if (!value) {
        return Outgoing::error(call.id, failure.name, failure.message);
    }
    return Outgoing::reply(call.id, {BusValue::variant(std::move(*value))});
}

Outgoing PropertyAccess::set(const IncomingCall& call, const BusTarget& target,
                             const std::string& name) {
    if (auto failure = unknown(*target.interface, name)) {
        return Outgoing::error(call.id, failure->name, failure->message);
    }
    const BusProperty& property = *target.interface->findProperty(name);
    if (property.readOnly) {
        return Outgoing::error(call.id, BusErrors::kPropertyReadOnly,
                               "Property \"" + name + "\" is read-only.");
    }
    const BusValue& variant = call.arguments[2];
    const BusValue* inner = variant.children().empty() ? nullptr : &variant.children().front();
    if (!inner || inner->signature() != property.type.signature) {
        return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                               "Property \"" + name + "\" has type \"" + property.type.signature +
                                   "\", the value has \"" +
                                   (inner ? inner->signature() : std::string()) + "\"");
    }
    std::string problem;
    auto parameter = codec_.toParameter(BusArgument{name, property.type}, *inner, problem);
    if (!parameter) {
        return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                               "Property \"" + name + "\": " + problem);
    }
    StepOutcome outcome = runner_.run(target, "set" + name, {parameter});
    if (!outcome.ok()) {
        return Outgoing::error(call.id, CallRouter::errorNameOf(outcome.kind), outcome.message);
    }
    return Outgoing::reply(call.id, {});
}

std::optional<BusValue> PropertyAccess::read(const BusTarget& target, const BusProperty& property,
                                             BusFailure& failure) {
    StepOutcome outcome = runner_.run(target, "get" + property.name, {});
    if (!outcome.ok()) {
        failure = {CallRouter::errorNameOf(outcome.kind), outcome.message};
        return std::nullopt;
    }
    return codec_.toBus(property.type, outcome.value, failure);
}

BusValue PropertyAccess::all(const BusTarget& target) {
    std::vector<BusValue> entries;
    for (const BusProperty& property : target.interface->properties()) {
        BusFailure failure;
        std::optional<BusValue> value;
        try {
            value = read(target, property, failure);
        } catch (...) {
            failure.message = "plug-in code threw";
        }
        if (value) {
            entries.push_back(entry(property.name, std::move(*value)));
        } else {
            PLEXA_LOG_DEBUG(logger(), kFile, "PlexaUnified::Bus::PropertyAccess::all",
                            "left out property " << property.name << " of " << target.path << ": "
                                                 << failure.message);
        }
    }
    return BusValue::array("{sv}", std::move(entries));
}

BusValue PropertyAccess::bridge() {
    const auto count = [](std::size_t n) {
        return BusValue::uint32(static_cast<std::uint32_t>(n));
    };
    std::vector<BusValue> entries;
    entries.push_back(entry("BusName", BusValue::string(status_.busName)));
    entries.push_back(entry("ExportedObjects", count(objects_.objectCount())));
    entries.push_back(
        entry("Subscriptions", count(status_.subscriptions ? status_.subscriptions() : 0)));
    entries.push_back(
        entry("PendingCalls", count(status_.pendingCalls ? status_.pendingCalls() : 0)));
    entries.push_back(entry("RevealSecrets", BusValue::boolean(status_.revealSecrets)));
    return BusValue::array("{sv}", std::move(entries));
}

}  // namespace PlexaUnified::Bus
