// BusBridge: exports the reflected services and business objects on D-Bus.
#include "bus/BusBridge.h"

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <deque>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "TovikCoreUtils/StringUtils.h"
#include "bus/BusErrors.h"
#include "bus/BusInterface.h"
#include "bus/BusIntrospection.h"
#include "bus/BusValue.h"
#include "bus/internal/BusConnection.h"
#include "foundation/Logging.h"
#include "foundation/SecureString.h"
#include "framework/ExceptionDescriber.h"
#include "framework/LibraryRecord.h"
#include "framework/PropertyNotifierConnection.h"
#include "framework/RegistryKey.h"
#include "framework/ServiceFactory.h"
#include "framework/ServiceFactoryImpl.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Request.h"
#include "interpreter/Subscription.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/FormalParameter.h"
#include "reflection/ListReturnValue.h"
#include "reflection/Long.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/ReturnValue.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaUnified::Bus {

namespace {

PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("bus-bridge");
    return instance;
}

constexpr const char* kFile = "src/bus/BusBridge";
const std::string kRoot = "/org/plexa/Unified";
const std::string kObjects = "/org/plexa/Unified/objects";
const std::string kBridgeInterface = "org.plexa.Unified.Bridge";
const std::string kPropertiesInterface = "org.freedesktop.DBus.Properties";
const std::string kIntrospectableInterface = "org.freedesktop.DBus.Introspectable";
const std::string kObjectManagerInterface = "org.freedesktop.DBus.ObjectManager";
const std::string kMask = "********";

// A path element for a name: letters and digits stay, every other byte becomes "_" and two
// lowercase hexadecimal digits ("_" itself is "_5f").
std::string encodeElement(const std::string& name) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '_';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out.empty() ? "_" : out;
}

// The exception being handled, for a bus error's message: its what() or, for a framework
// exception, its message.
std::string describeException() {
    const ExceptionDescriber::Description description = ExceptionDescriber::describeCurrent();
    if (description.category == ExceptionDescriber::Category::Unknown)
        return "an unknown exception";
    return "an exception: " + description.text;
}

// What a failed step answers on the bus.
struct Failure {
    std::string name;
    std::string message;
};

// The error name for an interpreter message.
const char* errorNameOf(const std::string& message) {
    auto starts = [&message](const char* prefix) {
        return message.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
    };
    if (starts("No Service called")) {
        return BusErrors::kServiceUnavailable;
    }
    if (starts("The parameters entered for")) {
        return BusErrors::kInvalidArgs;
    }
    if (starts("No Method or Property named")) {
        return BusErrors::kUnknownMethod;
    }
    return BusErrors::kFailed;
}

template <typename T>
const TypedReturnValue<T>* typed(const std::shared_ptr<ReturnValue>& value) {
    return dynamic_cast<const TypedReturnValue<T>*>(value.get());
}

}  // namespace

struct BusBridge::Core : std::enable_shared_from_this<BusBridge::Core> {
    struct Connections {
        std::vector<std::weak_ptr<PropertyNotifierConnection>> handles;
        std::set<std::string> emitting;
    };

    struct ServiceEntry {
        std::string name;
        std::string path;
        bool loaded = false;
        std::string typeName;
        std::shared_ptr<UnifiedService> service;
        std::optional<BusInterface> interface;
        Connections connections;
    };

    struct ObjectEntry {
        std::weak_ptr<UnifiedBusinessObject> object;
        std::string path;
        std::string interfaceName;
        std::uint64_t sequence = 0;
        Connections connections;
    };

    // What a path names.
    struct Target {
        enum class Kind { Node, Root, Service, Object } kind = Kind::Node;
        std::string path;
        std::vector<std::string> children;  // Node
        ServiceEntry* service = nullptr;
        std::shared_ptr<UnifiedBusinessObject> object;
        std::string guid;
        std::shared_ptr<Reflector> reflector;
        std::optional<BusInterface> interface;  // Object (Service keeps its own)
        const BusInterface* described = nullptr;
        const Connections* connections = nullptr;
    };

    std::shared_ptr<ServiceFactory> factory;
    std::shared_ptr<UnifiedFactory> unified;
    std::shared_ptr<ServicesDispatcher> dispatcher;
    BusBridgeOptions options;
    std::unique_ptr<BusConnection> connection;
    std::atomic<bool> stopped{false};

    // Dispatcher thread only, from here on.
    std::vector<ServiceEntry> services;
    std::map<std::string, std::size_t> servicesByPath;
    std::shared_ptr<Interpreter::ReflectorMap> reflectors =
        std::make_shared<Interpreter::ReflectorMap>();
    std::shared_ptr<Interpreter::UnifiedBusinessObjectMap> callObjects =
        std::make_shared<Interpreter::UnifiedBusinessObjectMap>();
    Interpreter interpreter{reflectors};
    std::map<std::string, ObjectEntry> objects;  // by GUID
    std::deque<std::shared_ptr<UnifiedBusinessObject>> recent;
    std::uint64_t nextSequence = 1;
    std::atomic<std::size_t> objectCount{0};
    std::atomic<std::size_t> subscriptionCount{0};

    // ------------------------------------------------------------------ set-up

    void readManifests() {
        for (const auto& record : unified->getLibraryRecords()) {
            if (!record) {
                continue;
            }
            for (const std::string& key : record->serviceNames) {
                const std::string name(nameOfRegistryKey(key));
                if (name == "objects") {
                    PLEXA_LOG_WARNING(logger(), kFile, "PlexaUnified::Bus::BusBridge::BusBridge",
                                      "service \"objects\" is not exported: the path element is "
                                      "the bridge's own");
                    continue;
                }
                const std::string path = kRoot + "/" + encodeElement(name);
                if (servicesByPath.count(path) != 0) {
                    continue;  // the manifest read first wins, as in the loader
                }
                ServiceEntry entry;
                entry.name = name;
                entry.path = path;
                servicesByPath[path] = services.size();
                services.push_back(std::move(entry));
            }
        }
    }

    void post(Outgoing message) {
        if (!stopped.load() && connection) {
            connection->post(std::move(message));
        }
    }

    // ------------------------------------------------------------------ calls

    void receive(IncomingCall call) {
        // Bus thread: hand the call to the dispatcher thread and return.
        std::weak_ptr<Core> weak = weak_from_this();
        auto shared = std::make_shared<IncomingCall>(std::move(call));
        dispatcher->enqueue(
            [weak, shared]() {
                if (auto core = weak.lock()) {
                    core->serve(*shared);
                }
            },
            "BusBridge::serve", false);
    }

    void serve(const IncomingCall& call) {
        if (stopped.load()) {
            return;
        }
        Outgoing answer;
        try {
            answer = answerCall(call);
        } catch (...) {
            callObjects->clear();
            answer = Outgoing::error(call.id, BusErrors::kPluginException,
                                     "Plug-in code threw " + describeException());
        }
        post(std::move(answer));
        sweep();
    }

    Outgoing answerCall(const IncomingCall& call) {
        Target target;
        if (auto failure = resolve(call.path, target)) {
            return Outgoing::error(call.id, failure->name, failure->message);
        }
        const std::string& interface = call.interface;
        const std::string& member = call.member;

        if ((interface == kIntrospectableInterface || interface.empty()) &&
            member == "Introspect") {
            if (!call.signature.empty()) {
                return invalidSignature(call, "", "Introspect");
            }
            return Outgoing::reply(call.id, {BusValue::string(introspect(target))});
        }
        if (target.kind == Target::Kind::Node) {
            return unknownMember(call);
        }
        if (interface == kPropertiesInterface ||
            (interface.empty() && (member == "Get" || member == "GetAll" || member == "Set"))) {
            return properties(call, target);
        }
        if (target.kind == Target::Kind::Root) {
            if ((interface == kObjectManagerInterface || interface.empty()) &&
                member == "GetManagedObjects") {
                if (!call.signature.empty()) {
                    return invalidSignature(call, "", "GetManagedObjects");
                }
                return Outgoing::reply(call.id, {managedObjects()});
            }
            return unknownMember(call);
        }
        if (!interface.empty() && interface != target.described->name()) {
            return Outgoing::error(call.id, BusErrors::kUnknownInterface,
                                   "No interface \"" + interface + "\" at " + call.path);
        }
        return method(call, target);
    }

    Outgoing invalidSignature(const IncomingCall& call, const std::string& expected,
                              const std::string& member) {
        return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                               "Method \"" + member + "\" takes arguments \"" + expected +
                                   "\", the call gave \"" + call.signature + "\"");
    }

    Outgoing unknownMember(const IncomingCall& call) {
        if (!call.interface.empty() && call.interface != kIntrospectableInterface &&
            call.interface != kPropertiesInterface && call.interface != kObjectManagerInterface) {
            return Outgoing::error(call.id, BusErrors::kUnknownInterface,
                                   "No interface \"" + call.interface + "\" at " + call.path);
        }
        return Outgoing::error(call.id, BusErrors::kUnknownMethod,
                               "No method \"" + call.member + "\" at " + call.path);
    }

    // Finds what `path` names; loads a service on first use.
    std::optional<Failure> resolve(const std::string& path, Target& target) {
        target.path = path;
        auto unknown = [&path]() {
            return Failure{BusErrors::kUnknownObject, "No object at path \"" + path + "\""};
        };
        if (path == "/" || path == "/org" || path == "/org/plexa") {
            target.kind = Target::Kind::Node;
            target.children = {path == "/" ? "org" : path == "/org" ? "plexa" : "Unified"};
            return std::nullopt;
        }
        if (path == kRoot) {
            target.kind = Target::Kind::Root;
            for (const ServiceEntry& entry : services) {
                target.children.push_back(entry.path.substr(kRoot.size() + 1));
            }
            if (!objects.empty()) {
                target.children.push_back("objects");
            }
            return std::nullopt;
        }
        if (path == kObjects) {
            if (objects.empty()) {
                return unknown();
            }
            target.kind = Target::Kind::Node;
            for (const auto& [guid, entry] : objects) {
                target.children.push_back(entry.path.substr(kObjects.size() + 1));
            }
            return std::nullopt;
        }
        if (path.compare(0, kObjects.size() + 1, kObjects + "/") == 0) {
            for (auto& [guid, entry] : objects) {
                if (entry.path != path) {
                    continue;
                }
                auto object = entry.object.lock();
                if (!object) {
                    return Failure{BusErrors::kUnknownObject,
                                   "The object at \"" + path + "\" no longer exists"};
                }
                target.kind = Target::Kind::Object;
                target.object = object;
                target.guid = guid;
                target.reflector = ReflectorFactory::GetReflector(object);
                if (!target.reflector) {
                    return Failure{BusErrors::kFailed,
                                   "No Reflector for given UnifiedBusinessObject was found."};
                }
                target.interface = BusInterface::describe(entry.interfaceName, *target.reflector);
                target.described = &*target.interface;
                target.connections = &entry.connections;
                return std::nullopt;
            }
            return unknown();
        }
        auto found = servicesByPath.find(path);
        if (found == servicesByPath.end()) {
            return unknown();
        }
        ServiceEntry& entry = services[found->second];
        if (auto failure = load(entry)) {
            return failure;
        }
        target.kind = Target::Kind::Service;
        target.service = &entry;
        target.reflector = (*reflectors)[entry.name];
        target.described = &*entry.interface;
        target.connections = &entry.connections;
        return std::nullopt;
    }

    // Loads the service's plug-in on first use, as a first lookup in the factory does.
    std::optional<Failure> load(ServiceEntry& entry) {
        if (entry.loaded) {
            return std::nullopt;
        }
        std::shared_ptr<UnifiedService> service = factory->getService(entry.name);
        std::shared_ptr<Reflector> reflector =
            service ? ReflectorFactory::GetReflector(service) : nullptr;
        if (!reflector) {
            // The interpreter's own words for a service it cannot reach.
            auto result = interpreter.execute(std::make_shared<Request>(entry.name));
            return Failure{BusErrors::kServiceUnavailable, result->getErrorMessage()};
        }
        entry.service = service;
        entry.typeName = service->getInterfaceName();
        (*reflectors)[entry.name] = reflector;
        entry.interface = BusInterface::describe(entry.typeName, *reflector);
        entry.loaded = true;
        subscribeService(entry);
        PLEXA_LOG_INFO(logger(), kFile, "PlexaUnified::Bus::BusBridge::load",
                       "exported service " << entry.name << " at " << entry.path << " as "
                                           << entry.interface->name());
        Target target;
        target.kind = Target::Kind::Service;
        target.path = entry.path;
        target.service = &entry;
        target.reflector = reflector;
        target.described = &*entry.interface;
        target.connections = &entry.connections;
        post(Outgoing::signal(kRoot, kObjectManagerInterface, "InterfacesAdded",
                              {BusValue::objectPath(entry.path), interfacesOf(target)}));
        return std::nullopt;
    }

    // ------------------------------------------------------------------ introspection

    std::string introspect(const Target& target) {
        if (target.kind == Target::Kind::Node) {
            return BusIntrospection::document("", target.children, false, false);
        }
        if (target.kind == Target::Kind::Root) {
            const std::string bridge =
                " <interface name=\"" + kBridgeInterface +
                "\">\n"
                "  <property name=\"BusName\" type=\"s\" access=\"read\"/>\n"
                "  <property name=\"ExportedObjects\" type=\"u\" access=\"read\"/>\n"
                "  <property name=\"Subscriptions\" type=\"u\" access=\"read\"/>\n"
                "  <property name=\"PendingCalls\" type=\"u\" access=\"read\"/>\n"
                "  <property name=\"RevealSecrets\" type=\"b\" access=\"read\"/>\n"
                " </interface>\n";
            return BusIntrospection::document(bridge, target.children, true, true);
        }
        return BusIntrospection::document(target.described->toXml(target.connections->emitting), {},
                                          false, true);
    }

    // ------------------------------------------------------------------ methods

    // The request for a step on the target: "Service/step" or "UnifiedBusinessObject/step".
    std::shared_ptr<Request> requestFor(const Target& target, const std::string& step) {
        callObjects->clear();
        if (target.kind == Target::Kind::Object) {
            (*callObjects)[target.guid] = target.object;
            interpreter.setUnifiedBusinessObjectMap(callObjects);
            auto request = std::make_shared<Request>("UnifiedBusinessObject/" + step);
            request->addParameterToMethod(
                "UnifiedBusinessObject",
                std::make_shared<ActualParameter<std::string>>("string", "guid", target.guid));
            return request;
        }
        return std::make_shared<Request>(target.service->name + "/" + step);
    }

    Outgoing method(const IncomingCall& call, const Target& target) {
        const BusInterface& interface = *target.described;
        const BusMethod* found = interface.findMethod(call.member, call.signature);
        if (!found) {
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
            for (const BusMethod& each : interface.methods()) {
                if (each.reflectedName == call.member) {
                    return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                                           "No overload of \"" + call.member +
                                               "\" takes arguments \"" + call.signature +
                                               "\"; the overloads are exported as " +
                                               overloadList(interface, call.member));
                }
            }
            // Neither a method nor a property: the interpreter says so in its own words.
            auto result = interpreter.execute(requestFor(target, call.member));
            callObjects->clear();
            const std::string message = result->isSuccess()
                                            ? "No method \"" + call.member + "\" at " + call.path
                                            : result->getErrorMessage();
            return Outgoing::error(call.id, BusErrors::kUnknownMethod, message);
        }
        if (call.signature != found->inSignature) {
            return invalidSignature(call, found->inSignature, found->busName);
        }
        auto request = requestFor(target, found->reflectedName);
        for (std::size_t i = 0; i < found->arguments.size(); ++i) {
            std::string problem;
            auto parameter = toParameter(found->arguments[i], call.arguments[i], problem);
            if (!parameter) {
                callObjects->clear();
                return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                                       "Argument " + std::to_string(i + 1) + " (\"" +
                                           found->arguments[i].name + "\"): " + problem);
            }
            request->addParameterToMethod(found->reflectedName, parameter);
        }
        auto result = interpreter.execute(request);
        callObjects->clear();
        if (!result->isSuccess()) {
            return Outgoing::error(call.id, errorNameOf(result->getErrorMessage()),
                                   result->getErrorMessage());
        }
        if (found->result.isVoid()) {
            return Outgoing::reply(call.id, {});
        }
        std::string problem;
        auto value = toBus(found->result, result->getResult(), problem);
        if (!value) {
            return Outgoing::error(call.id, BusErrors::kUnrepresentable,
                                   "Method \"" + found->busName + "\" answered " + problem);
        }
        return Outgoing::reply(call.id, {std::move(*value)});
    }

    static std::string overloadList(const BusInterface& interface, const std::string& name) {
        std::string list;
        for (const BusMethod& each : interface.methods()) {
            if (each.reflectedName == name) {
                list += (list.empty() ? "" : ", ") + each.busName + "(" + each.inSignature + ")";
            }
        }
        return list;
    }

    // ------------------------------------------------------------------ properties

    Outgoing properties(const IncomingCall& call, const Target& target) {
        const std::string& member = call.member;
        const bool root = target.kind == Target::Kind::Root;
        const std::string interfaceName = root ? kBridgeInterface : target.described->name();
        const std::string expected = member == "Get" ? "ss" : member == "GetAll" ? "s" : "ssv";
        if (member != "Get" && member != "GetAll" && member != "Set") {
            return unknownMember(call);
        }
        if (call.signature != expected) {
            return invalidSignature(call, expected, member);
        }
        const std::string& asked = call.arguments[0].asString();
        if (member == "GetAll" && asked.empty()) {
            // An empty interface name asks for every interface; there is only one.
        } else if (asked != interfaceName) {
            return Outgoing::error(call.id, BusErrors::kUnknownInterface,
                                   "No interface \"" + asked + "\" at " + call.path);
        }
        if (member == "GetAll") {
            return Outgoing::reply(call.id, {root ? bridgeProperties() : allProperties(target)});
        }
        const std::string& name = call.arguments[1].asString();
        if (root) {
            if (member == "Set") {
                return Outgoing::error(call.id, BusErrors::kPropertyReadOnly,
                                       "Property \"" + name + "\" is read-only.");
            }
            const BusValue all = bridgeProperties();
            for (const BusValue& entry : all.children()) {
                if (entry.children()[0].asString() == name) {
                    return Outgoing::reply(call.id, {entry.children()[1]});
                }
            }
            return Outgoing::error(call.id, BusErrors::kUnknownProperty,
                                   "No property \"" + name + "\" in " + interfaceName);
        }
        const BusInterface& interface = *target.described;
        const BusProperty* property = interface.findProperty(name);
        if (!property) {
            if (const BusOmission* omission = interface.findOmission(name)) {
                return Outgoing::error(
                    call.id, BusErrors::kUnknownProperty,
                    "Property \"" + name + "\" is not exported: " + omission->reason);
            }
            for (const BusMethod& each : interface.methods()) {
                if (each.reflectedName == name || each.busName == name) {
                    return Outgoing::error(call.id, BusErrors::kUnknownProperty,
                                           "\"" + name + "\" is a method, not a property");
                }
            }
            auto result = interpreter.execute(requestFor(target, name));
            callObjects->clear();
            return Outgoing::error(
                call.id, BusErrors::kUnknownProperty,
                result->isSuccess() ? "No property \"" + name + "\"" : result->getErrorMessage());
        }
        if (member == "Get") {
            std::string problem;
            auto value = readProperty(target, *property, problem);
            if (!value) {
                return Outgoing::error(call.id, problemName(problem), problem);
            }
            return Outgoing::reply(call.id, {BusValue::variant(std::move(*value))});
        }
        // Set.
        if (property->readOnly) {
            return Outgoing::error(call.id, BusErrors::kPropertyReadOnly,
                                   "Property \"" + name + "\" is read-only.");
        }
        const BusValue& variant = call.arguments[2];
        const BusValue* inner = variant.children().empty() ? nullptr : &variant.children().front();
        if (!inner || inner->signature() != property->type.signature) {
            return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                                   "Property \"" + name + "\" has type \"" +
                                       property->type.signature + "\", the value has \"" +
                                       (inner ? inner->signature() : std::string()) + "\"");
        }
        std::string problem;
        BusArgument argument{name, property->type};
        auto parameter = toParameter(argument, *inner, problem);
        if (!parameter) {
            return Outgoing::error(call.id, BusErrors::kInvalidArgs,
                                   "Property \"" + name + "\": " + problem);
        }
        const std::string step = "set" + name;
        auto request = requestFor(target, step);
        request->addParameterToMethod(step, parameter);
        auto result = interpreter.execute(request);
        callObjects->clear();
        if (!result->isSuccess()) {
            return Outgoing::error(call.id, errorNameOf(result->getErrorMessage()),
                                   result->getErrorMessage());
        }
        return Outgoing::reply(call.id, {});
    }

    static const char* problemName(const std::string& problem) {
        return problem.compare(0, 10, "Plug-in co") == 0 ? BusErrors::kPluginException
               : (problem.compare(0, 11, "a value of ") == 0 ||
                  problem.compare(0, 10, "a list of ") == 0)
                   ? BusErrors::kUnrepresentable
                   : errorNameOf(problem);
    }

    // The property's value read through the interpreter; nullopt with `problem` on failure.
    std::optional<BusValue> readProperty(const Target& target, const BusProperty& property,
                                         std::string& problem) {
        auto result = interpreter.execute(requestFor(target, "get" + property.name));
        callObjects->clear();
        if (!result->isSuccess()) {
            problem = result->getErrorMessage();
            return std::nullopt;
        }
        return toBus(property.type, result->getResult(), problem);
    }

    BusValue allProperties(const Target& target) {
        std::vector<BusValue> entries;
        for (const BusProperty& property : target.described->properties()) {
            std::string problem;
            std::optional<BusValue> value;
            try {
                value = readProperty(target, property, problem);
            } catch (...) {
                callObjects->clear();
                problem = "Plug-in code threw " + describeException();
            }
            if (value) {
                entries.push_back(BusValue::dictEntry(BusValue::string(property.name),
                                                      BusValue::variant(std::move(*value))));
            } else {
                PLEXA_LOG_DEBUG(logger(), kFile, "PlexaUnified::Bus::BusBridge::allProperties",
                                "left out property " << property.name << " of " << target.path
                                                     << ": " << problem);
            }
        }
        return BusValue::array("{sv}", std::move(entries));
    }

    BusValue bridgeProperties() {
        auto entry = [](const char* name, BusValue value) {
            return BusValue::dictEntry(BusValue::string(name), BusValue::variant(std::move(value)));
        };
        std::vector<BusValue> entries;
        entries.push_back(entry("BusName", BusValue::string(options.name)));
        entries.push_back(
            entry("ExportedObjects", BusValue::uint32(static_cast<std::uint32_t>(objects.size()))));
        entries.push_back(entry("Subscriptions", BusValue::uint32(static_cast<std::uint32_t>(
                                                     subscriptionCount.load()))));
        entries.push_back(entry("PendingCalls", BusValue::uint32(static_cast<std::uint32_t>(
                                                    connection ? connection->pendingCalls() : 0))));
        entries.push_back(entry("RevealSecrets", BusValue::boolean(options.revealSecrets)));
        return BusValue::array("{sv}", std::move(entries));
    }

    // a{sa{sv}}: the plexa interface of the target with its properties.
    BusValue interfacesOf(const Target& target) {
        return BusValue::array("{sa{sv}}",
                               {BusValue::dictEntry(BusValue::string(target.described->name()),
                                                    allProperties(target))});
    }

    BusValue managedObjects() {
        std::vector<BusValue> entries;
        for (ServiceEntry& entry : services) {
            if (load(entry)) {
                continue;  // a service that cannot be loaded is no managed object yet
            }
            Target target;
            if (resolve(entry.path, target)) {
                continue;
            }
            entries.push_back(
                BusValue::dictEntry(BusValue::objectPath(entry.path), interfacesOf(target)));
        }
        std::vector<std::string> paths;
        for (const auto& [guid, entry] : objects) {
            paths.push_back(entry.path);
        }
        for (const std::string& path : paths) {
            Target target;
            if (resolve(path, target)) {
                continue;
            }
            entries.push_back(
                BusValue::dictEntry(BusValue::objectPath(path), interfacesOf(target)));
        }
        return BusValue::array("{oa{sa{sv}}}", std::move(entries));
    }

    // ------------------------------------------------------------------ values

    // A bus value into the parameter the reflected member takes.
    std::shared_ptr<FormalParameter> toParameter(const BusArgument& argument, const BusValue& value,
                                                 std::string& problem) {
        using Kind = BusType::Kind;
        const BusType& type = argument.type;
        const std::string& name = argument.name;
        const std::string& typeText = type.reflected;
        try {
            if (!type.list) {
                switch (type.kind) {
                    case Kind::Bool:
                        return std::make_shared<ActualParameter<bool>>(typeText, name,
                                                                       value.asBool());
                    case Kind::Char:
                        return std::make_shared<ActualParameter<char>>(
                            typeText, name, static_cast<char>(value.asUInt64()));
                    case Kind::Int:
                        return std::make_shared<ActualParameter<int>>(
                            typeText, name, static_cast<int>(value.asInt64()));
                    case Kind::Long:
                        return std::make_shared<ActualParameter<Long>>(
                            typeText, name, Long(static_cast<std::int32_t>(value.asInt64())));
                    case Kind::UnsignedInt:
                        return std::make_shared<ActualParameter<unsigned int>>(
                            typeText, name, static_cast<unsigned int>(value.asUInt64()));
                    case Kind::LongLong:
                        return std::make_shared<ActualParameter<long long>>(typeText, name,
                                                                            value.asInt64());
                    case Kind::Float: {
                        const double v = value.asDouble();
                        if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) {
                            problem = "the value is out of the range of float";
                            return nullptr;
                        }
                        return std::make_shared<ActualParameter<float>>(typeText, name,
                                                                        static_cast<float>(v));
                    }
                    case Kind::Text:
                        return std::make_shared<ActualParameter<std::string>>(typeText, name,
                                                                              value.asString());
                    case Kind::WideText:
                        return std::make_shared<ActualParameter<std::wstring>>(
                            typeText, name, TovikCoreUtils::toWideString(value.asString()));
                    case Kind::SecureText:
                        return std::make_shared<ActualParameter<plexa::SecureString>>(
                            typeText, name, plexa::SecureString(value.asString()));
                    case Kind::Enumeration: {
                        auto parameter = ActualParameterFactory::GetActualParameterForEnum(
                            type.element, value.asString());
                        if (!parameter) {
                            problem = "\"" + value.asString() + "\" is no value of " + type.element;
                        }
                        return parameter;
                    }
                    case Kind::Structure: {
                        auto parameter = ActualParameterFactory::GetActualParameterForStruct(
                            type.element, value.asString());
                        if (!parameter) {
                            problem = "\"" + value.asString() + "\" is no " + type.element;
                        }
                        return parameter;
                    }
                    case Kind::Object:
                        return objectParameter(type, value.asString(), problem);
                    default:
                        problem = type.problem();
                        return nullptr;
                }
            }
            return listParameter(argument, value, problem);
        } catch (...) {
            problem = "making the parameter threw " + describeException();
            return nullptr;
        }
    }

    std::shared_ptr<UnifiedBusinessObject> objectAt(const std::string& path) {
        for (auto& [guid, entry] : objects) {
            if (entry.path == path) {
                return entry.object.lock();
            }
        }
        for (ServiceEntry& entry : services) {
            if (entry.path == path && entry.loaded) {
                return entry.service;
            }
        }
        return nullptr;
    }

    std::shared_ptr<FormalParameter> objectParameter(const BusType& type, const std::string& path,
                                                     std::string& problem) {
        if (path == "/") {
            auto parameter = ActualParameterFactory::GetActualParameterForNullUnifiedBusinessObject(
                type.element);
            if (!parameter) {
                problem = "\"/\" (no object) is not accepted for " + type.element;
            }
            return parameter;
        }
        auto object = objectAt(path);
        if (!object) {
            problem = "\"" + path + "\" is no exported object";
            return nullptr;
        }
        auto reflector = ReflectorFactory::GetReflector(object);
        auto parameter = reflector ? reflector->toFormalParameter() : nullptr;
        if (!parameter) {
            problem = "the object at \"" + path + "\" cannot be passed";
        }
        return parameter;
    }

    template <typename T, typename Convert>
    std::shared_ptr<FormalParameter> scalarList(const BusArgument& argument, const BusValue& value,
                                                Convert convert) {
        auto list = std::make_shared<std::vector<T>>();
        list->reserve(value.children().size());
        for (const BusValue& item : value.children()) {
            list->push_back(convert(item));
        }
        return std::make_shared<ActualParameter<std::shared_ptr<std::vector<T>>>>(
            argument.type.reflected, argument.name, list);
    }

    std::shared_ptr<FormalParameter> listParameter(const BusArgument& argument,
                                                   const BusValue& value, std::string& problem) {
        using Kind = BusType::Kind;
        const BusType& type = argument.type;
        switch (type.kind) {
            case Kind::Bool:
                return scalarList<bool>(argument, value,
                                        [](const BusValue& v) { return v.asBool(); });
            case Kind::Char:
                return scalarList<char>(argument, value, [](const BusValue& v) {
                    return static_cast<char>(v.asUInt64());
                });
            case Kind::Int:
                return scalarList<int>(argument, value, [](const BusValue& v) {
                    return static_cast<int>(v.asInt64());
                });
            case Kind::Long:
                return scalarList<Long>(argument, value, [](const BusValue& v) {
                    return Long(static_cast<std::int32_t>(v.asInt64()));
                });
            case Kind::UnsignedInt:
                return scalarList<unsigned int>(argument, value, [](const BusValue& v) {
                    return static_cast<unsigned int>(v.asUInt64());
                });
            case Kind::LongLong:
                return scalarList<long long>(argument, value,
                                             [](const BusValue& v) { return v.asInt64(); });
            case Kind::Float:
                for (const BusValue& item : value.children()) {
                    if (!std::isfinite(item.asDouble()) || std::fabs(item.asDouble()) > FLT_MAX) {
                        problem = "an element is out of the range of float";
                        return nullptr;
                    }
                }
                return scalarList<float>(argument, value, [](const BusValue& v) {
                    return static_cast<float>(v.asDouble());
                });
            case Kind::Text:
                return scalarList<std::string>(argument, value,
                                               [](const BusValue& v) { return v.asString(); });
            case Kind::WideText:
                return scalarList<std::wstring>(argument, value, [](const BusValue& v) {
                    return TovikCoreUtils::toWideString(v.asString());
                });
            case Kind::SecureText:
                return scalarList<plexa::SecureString>(argument, value, [](const BusValue& v) {
                    return plexa::SecureString(v.asString());
                });
            case Kind::Enumeration: {
                // Plug-in lists of enumeration values read the names joined by ";", as the
                // framework's own lists of non-text values.
                std::string text;
                for (std::size_t i = 0; i < value.children().size(); ++i) {
                    const std::string& item = value.children()[i].asString();
                    if (item.find(';') != std::string::npos) {
                        problem = "\"" + item + "\" is no value of " + type.element;
                        return nullptr;
                    }
                    text += (i ? ";" : "") + item;
                }
                auto parameter =
                    ActualParameterFactory::GetActualParameterForListOfEnum(type.element, text);
                if (!parameter) {
                    problem = "the list is no list of " + type.element;
                }
                return parameter;
            }
            case Kind::Structure: {
                auto parameter = ActualParameterFactory::GetActualParameterForListOfStruct(
                    type.element, value.asString());
                if (!parameter) {
                    problem = "\"" + value.asString() + "\" is no list of " + type.element;
                }
                return parameter;
            }
            case Kind::Object: {
                // Lists of business objects name their elements by GUID, joined by ";".
                auto map = std::make_shared<
                    std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>();
                std::string text;
                for (std::size_t i = 0; i < value.children().size(); ++i) {
                    const std::string& path = value.children()[i].asString();
                    auto object = objectAt(path);
                    if (!object) {
                        problem = "\"" + path + "\" is no exported object";
                        return nullptr;
                    }
                    (*map)[object->getGuid()] = object;
                    text += (i ? ";" : "") + object->getGuid();
                }
                auto parameter =
                    ActualParameterFactory::GetActualParameterForListOfUnifiedBusinessObject(
                        type.element, text, map);
                if (!parameter) {
                    problem = "the list is no list of " + type.element;
                }
                return parameter;
            }
            default:
                problem = type.problem();
                return nullptr;
        }
    }

    std::string secureText(const std::shared_ptr<ReturnValue>& value) {
        if (!options.revealSecrets) {
            return kMask;
        }
        return ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString(
            value);
    }

    // A reflected value as the bus value of `type`; nullopt with `problem` when it is not one.
    std::optional<BusValue> toBus(const BusType& type, const std::shared_ptr<ReturnValue>& value,
                                  std::string& problem) {
        using Kind = BusType::Kind;
        auto mismatch = [&]() -> std::optional<BusValue> {
            problem = "a value of type \"" +
                      (value ? value->getReturnType() : std::string("(none)")) + "\" where \"" +
                      type.reflected + "\" is declared";
            return std::nullopt;
        };
        if (!value) {
            if (type.kind == Kind::Object && !type.list) {
                return BusValue::objectPath("/");
            }
            return mismatch();
        }
        if (type.list) {
            if (type.kind == Kind::Object) {
                auto* list = dynamic_cast<ListReturnValue*>(value.get());
                if (!list) {
                    return mismatch();
                }
                std::vector<BusValue> paths;
                for (const auto& object : list->getUnifiedBusinessObjects()) {
                    paths.push_back(BusValue::objectPath(object ? exportObject(object) : "/"));
                }
                return BusValue::array("o", std::move(paths));
            }
            if (type.kind == Kind::Structure) {
                const std::string text = value->getString();
                return BusValue::string(text);
            }
            problem = "a list of type \"" + type.reflected +
                      "\" whose elements the framework cannot read one by one";
            return std::nullopt;
        }
        switch (type.kind) {
            case Kind::Bool:
                if (auto* v = typed<bool>(value))
                    return BusValue::boolean(v->getReturnValue());
                return mismatch();
            case Kind::Char:
                if (auto* v = typed<char>(value))
                    return BusValue::byte(static_cast<std::uint8_t>(v->getReturnValue()));
                return mismatch();
            case Kind::Int:
            case Kind::Long:
                if (auto* v = typed<int>(value))
                    return BusValue::int32(v->getReturnValue());
                if (auto* v = typed<Long>(value))
                    return BusValue::int32(v->getReturnValue().value());
                return mismatch();
            case Kind::UnsignedInt:
                if (auto* v = typed<unsigned int>(value))
                    return BusValue::uint32(v->getReturnValue());
                return mismatch();
            case Kind::LongLong:
                if (auto* v = typed<long long>(value))
                    return BusValue::int64(v->getReturnValue());
                return mismatch();
            case Kind::Float:
                if (auto* v = typed<float>(value))
                    return BusValue::real(v->getReturnValue());
                return mismatch();
            case Kind::Text:
            case Kind::WideText:
                if (auto* v = typed<std::string>(value))
                    return BusValue::string(v->getReturnValue());
                if (auto* v = typed<std::wstring>(value))
                    return BusValue::string(TovikCoreUtils::toString(v->getReturnValue()));
                if (typed<plexa::SecureString>(value))
                    return BusValue::string(secureText(value));
                return mismatch();
            case Kind::SecureText:
                if (typed<plexa::SecureString>(value))
                    return BusValue::string(secureText(value));
                return mismatch();
            case Kind::Enumeration:
            case Kind::Structure:
                if (auto* v = typed<std::string>(value))
                    return BusValue::string(v->getReturnValue());
                if (dynamic_cast<VoidReturnValue*>(value.get()) || value->isList())
                    return mismatch();
                return BusValue::string(value->getString());
            case Kind::Object: {
                auto* carrier = dynamic_cast<UntypedObjectReturnValue*>(value.get());
                if (!carrier) {
                    return mismatch();
                }
                auto object = carrier->getUnifiedBusinessObject();
                return BusValue::objectPath(object ? exportObject(object) : "/");
            }
            default:
                problem = type.problem();
                return std::nullopt;
        }
    }

    // ------------------------------------------------------------------ exported objects

    std::string exportObject(const std::shared_ptr<UnifiedBusinessObject>& object) {
        // A service handed out as a value is reached at its own path.
        for (ServiceEntry& entry : services) {
            if (entry.loaded && entry.service == object) {
                return entry.path;
            }
        }
        const std::string guid = object->getGuid();
        auto found = objects.find(guid);
        if (found != objects.end()) {
            if (found->second.object.lock() == object) {
                remember(object);
                return found->second.path;
            }
            removeObject(found);
        }
        ObjectEntry entry;
        entry.object = object;
        entry.path = kObjects + "/" + encodeElement(guid);
        entry.interfaceName = object->getInterfaceName();
        entry.sequence = nextSequence++;
        auto inserted = objects.emplace(guid, std::move(entry)).first;
        objectCount.store(objects.size());
        remember(object);

        auto reflector = ReflectorFactory::GetReflector(object);
        if (reflector) {
            BusInterface interface =
                BusInterface::describe(inserted->second.interfaceName, *reflector);
            subscribeObject(guid, inserted->second, interface, reflector);
            Target target;
            target.kind = Target::Kind::Object;
            target.path = inserted->second.path;
            target.object = object;
            target.guid = guid;
            target.reflector = reflector;
            target.interface = std::move(interface);
            target.described = &*target.interface;
            target.connections = &inserted->second.connections;
            post(Outgoing::signal(kRoot, kObjectManagerInterface, "InterfacesAdded",
                                  {BusValue::objectPath(target.path), interfacesOf(target)}));
        }
        if (objects.size() > options.maxObjects) {
            auto oldest = objects.begin();
            for (auto it = objects.begin(); it != objects.end(); ++it) {
                if (it->second.sequence < oldest->second.sequence) {
                    oldest = it;
                }
            }
            if (oldest->first != guid) {
                removeObject(oldest);
            }
        }
        return objects.at(guid).path;
    }

    void remember(const std::shared_ptr<UnifiedBusinessObject>& object) {
        if (options.recentObjects == 0) {
            return;
        }
        for (auto it = recent.begin(); it != recent.end(); ++it) {
            if (*it == object) {
                recent.erase(it);
                break;
            }
        }
        recent.push_back(object);
        while (recent.size() > options.recentObjects) {
            recent.pop_front();
        }
    }

    void disconnect(Connections& connections) {
        for (auto& handle : connections.handles) {
            if (auto living = handle.lock()) {
                living->disconnect();
            }
        }
        subscriptionCount.fetch_sub(connections.handles.size());
        connections.handles.clear();
        connections.emitting.clear();
    }

    void removeObject(std::map<std::string, ObjectEntry>::iterator it) {
        ObjectEntry& entry = it->second;
        disconnect(entry.connections);
        if (auto living = entry.object.lock()) {
            for (auto r = recent.begin(); r != recent.end(); ++r) {
                if (*r == living) {
                    recent.erase(r);
                    break;
                }
            }
        }
        const std::string path = entry.path;
        const std::string interfaceName = BusInterface::interfaceNameOf(entry.interfaceName);
        objects.erase(it);
        objectCount.store(objects.size());
        post(Outgoing::signal(
            kRoot, kObjectManagerInterface, "InterfacesRemoved",
            {BusValue::objectPath(path), BusValue::array("s", {BusValue::string(interfaceName)})}));
    }

    // Removes the paths whose objects are gone.
    void sweep() {
        for (auto it = objects.begin(); it != objects.end();) {
            if (it->second.object.expired()) {
                auto next = std::next(it);
                removeObject(it);
                it = next;
            } else {
                ++it;
            }
        }
    }

    // ------------------------------------------------------------------ subscriptions

    void subscribeService(ServiceEntry& entry) {
        for (const BusProperty& property : entry.interface->properties()) {
            subscribe(interpreter, entry.name, entry.path, entry.interface->name(), property,
                      entry.connections);
        }
    }

    void subscribeObject(const std::string& guid, ObjectEntry& entry, const BusInterface& interface,
                         const std::shared_ptr<Reflector>& reflector) {
        // Subscriptions start at a service name: the object's reflector stands in for one, in an
        // interpreter of its own that lives only while subscribing.
        auto map = std::make_shared<Interpreter::ReflectorMap>();
        (*map)[guid] = reflector;
        Interpreter local(map);
        for (const BusProperty& property : interface.properties()) {
            subscribe(local, guid, entry.path, interface.name(), property, entry.connections);
        }
    }

    void subscribe(Interpreter& through, const std::string& start, const std::string& path,
                   const std::string& interfaceName, const BusProperty& property,
                   Connections& connections) {
        std::weak_ptr<Core> weak = weak_from_this();
        const BusType type = property.type;
        const std::string name = property.name;
        auto changed = [weak, path, interfaceName, name, type](Subscription::ValueGetter getter) {
            auto core = weak.lock();
            if (!core || core->stopped.load()) {
                return;
            }
            if (core->dispatcher->checkForUpdateAccess()) {
                core->propertyChanged(path, interfaceName, name, type, getter);
                return;
            }
            // A notifier fired off the dispatcher thread: the bridge's state lives there.
            core->dispatcher->enqueue(
                [weak, path, interfaceName, name, type, getter]() {
                    if (auto living = weak.lock()) {
                        living->propertyChanged(path, interfaceName, name, type, getter);
                    }
                },
                "BusBridge::propertyChanged", false);
        };
        auto subscription = std::make_shared<Subscription>(start + "/get" + name, path);
        subscription->setNonListPropertyCallback(
            [changed](std::string, Subscription::ValueGetter getter) { changed(getter); });
        subscription->setBasicListPropertyCallback([changed](std::string,
                                                             Subscription::ValueGetter getter, bool,
                                                             int, int) { changed(getter); });
        subscription->setMutableObjectListPropertyCallback(
            [changed](std::string, Subscription::ValueGetter getter, bool, int, int, int) {
                changed(getter);
            });
        std::shared_ptr<Interpreter::SubscriptionResult> result;
        try {
            result = through.subscribe(subscription);
        } catch (...) {
            PLEXA_LOG_WARNING(
                logger(), kFile, "PlexaUnified::Bus::BusBridge::subscribe",
                "subscribing to " << name << " of " << path << " threw " << describeException());
            return;
        }
        if (!result->isSuccess() || result->getResult().expired()) {
            return;  // no notifier: the property's changes are not signalled
        }
        connections.handles.push_back(result->getResult());
        connections.emitting.insert(name);
        subscriptionCount.fetch_add(1);
    }

    void propertyChanged(const std::string& path, const std::string& interfaceName,
                         const std::string& name, const BusType& type,
                         const Subscription::ValueGetter& getter) {
        if (stopped.load()) {
            return;
        }
        std::optional<BusValue> value;
        std::string problem;
        try {
            value = toBus(type, getter(), problem);
        } catch (...) {
            problem = describeException();
        }
        std::vector<BusValue> changed;
        std::vector<BusValue> invalidated;
        if (value) {
            changed.push_back(
                BusValue::dictEntry(BusValue::string(name), BusValue::variant(std::move(*value))));
        } else {
            invalidated.push_back(BusValue::string(name));
        }
        post(Outgoing::signal(
            path, kPropertiesInterface, "PropertiesChanged",
            {BusValue::string(interfaceName), BusValue::array("{sv}", std::move(changed)),
             BusValue::array("s", std::move(invalidated))}));
    }

    void shutdown() {
        if (stopped.exchange(true)) {
            return;
        }
        if (connection) {
            connection->stop();
        }
        for (ServiceEntry& entry : services) {
            disconnect(entry.connections);
        }
        for (auto& [guid, entry] : objects) {
            disconnect(entry.connections);
        }
        objects.clear();
        recent.clear();
        objectCount.store(0);
        reflectors->clear();
        callObjects->clear();
        for (ServiceEntry& entry : services) {
            entry.service.reset();
        }
    }
};

BusBridge::BusBridge(std::shared_ptr<ServiceFactory> factory, BusBridgeOptions options)
    : core_(std::make_shared<Core>()) {
    core_->factory = std::move(factory);
    auto* impl = dynamic_cast<ServiceFactoryImpl*>(core_->factory.get());
    core_->unified = impl ? impl->getUnifiedFactory() : nullptr;
    if (!core_->unified) {
        throw std::runtime_error("the service factory gives no unified factory");
    }
    core_->dispatcher = core_->unified->getServicesDispatcher();
    core_->options = std::move(options);
    core_->readManifests();

    BusConnection::Options connectionOptions;
    connectionOptions.address = core_->options.bus;
    connectionOptions.name = core_->options.name;
    connectionOptions.allowedUids = core_->options.allowedUids;
    connectionOptions.allowedUids.insert(geteuid());
    connectionOptions.maxPendingCalls = core_->options.maxPendingCalls;
    std::weak_ptr<Core> weak = core_;
    core_->connection = std::make_unique<BusConnection>(
        connectionOptions,
        [weak](IncomingCall call) {
            if (auto core = weak.lock()) {
                core->receive(std::move(call));
            }
        },
        core_->options.onClosed);
    PLEXA_LOG_INFO(logger(), kFile, "PlexaUnified::Bus::BusBridge::BusBridge",
                   "serving " << core_->services.size() << " services as " << core_->options.name
                              << " (" << core_->connection->uniqueName() << ")");
}

BusBridge::~BusBridge() {
    stop();
}

void BusBridge::start() {
    core_->connection->start();
}

void BusBridge::stop() {
    core_->shutdown();
}

std::string BusBridge::uniqueName() const {
    return core_->connection->uniqueName();
}

std::size_t BusBridge::exportedObjects() const {
    return core_->objectCount.load();
}

std::size_t BusBridge::subscriptions() const {
    return core_->subscriptionCount.load();
}

}  // namespace PlexaUnified::Bus
