// One session of the command-line host: the factory, the interpreter and what it remembers.
#include "Shell.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <exception>
#include <iomanip>
#include <limits>
#include <sstream>
#include <utility>

#include "ParameterText.h"
#include "TovikCoreUtils/FileUtils.h"
#include "TovikCoreUtils/StringUtils.h"
#include "foundation/SecureString.h"
#include "foundation/SteadyClock.h"
#include "framework/Authenticator.h"
#include "framework/LibraryRecord.h"
#include "framework/PropertyNotifierConnection.h"
#include "framework/ServiceEvent.h"
#include "framework/ServiceFactory.h"
#include "framework/ServiceFactoryImpl.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedException.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"
#include "interpreter/InterpreterResult.h"
#include "interpreter/Request.h"
#include "interpreter/Subscription.h"
#include "reflection/FormalParameter.h"
#include "reflection/ListProperty.h"
#include "reflection/ListReturnValue.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/MutableListProperty.h"
#include "reflection/NonListProperty.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/ReturnValue.h"
#include "reflection/ToFormalParameterConversions.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"

namespace PlexaShell {

using namespace PlexaUnified;
using ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString;
using ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings;

namespace {

const std::string kObjectStart = "UnifiedBusinessObject";
const std::string kObjectShorthand = "UnifiedBusinessObject:";
const std::string kMask = "********";

// The text of the exception being handled.
std::string describeCurrentException() {
    try {
        throw;
    } catch (const UnifiedException& e) {
        return e.getInterfaceName() + ": " + e.getMessage();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        pieces.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos)
            return pieces;
        start = slash + 1;
    }
}

std::string joinPath(const std::vector<std::string>& pieces, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count && i < pieces.size(); ++i)
        path += (i ? "/" : "") + pieces[i];
    return path;
}

// A step name without a leading "get" or "set" (any letter case), as properties are found.
std::string propertyName(const std::string& step) {
    const std::string prefix = step.substr(0, 3);
    if (TovikCoreUtils::caseInsensitiveStringEquals(prefix, "get") ||
        TovikCoreUtils::caseInsensitiveStringEquals(prefix, "set"))
        return step.substr(3);
    return step;
}

std::string withoutClassPrefix(const std::string& key) {
    const std::string prefix = "class ";
    return key.compare(0, prefix.size(), prefix) == 0 ? key.substr(prefix.size()) : key;
}

bool namesSecureString(std::string type) {
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type.find("securestring") != std::string::npos;
}

bool parseId(const std::string& text, unsigned int& id) {
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const unsigned long long value = std::stoull(text);
    if (value > std::numeric_limits<unsigned int>::max())
        return false;
    id = static_cast<unsigned int>(value);
    return true;
}

std::string wallClockNow() {
    const auto now = std::chrono::system_clock::now();
    const auto time = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&time, &local);
    std::ostringstream text;
    text << std::put_time(&local, "%H:%M:%S") << '.' << std::setw(3) << std::setfill('0') << millis;
    return text.str();
}

std::string propertyKind(const std::shared_ptr<Property>& property) {
    if (std::dynamic_pointer_cast<NonListProperty>(property))
        return "non-list";
    if (std::dynamic_pointer_cast<MutableListProperty>(property))
        return "mutable list";
    if (std::dynamic_pointer_cast<ListProperty>(property))
        return "list";
    return "other";
}

template <typename T>
std::string joinIds(const std::vector<T>& values) {
    std::string text;
    for (const auto& value : values)
        text += (text.empty() ? "" : ", ") + std::to_string(value);
    return text.empty() ? "(none)" : text;
}

// Set by SIGINT while a monitor runs; the monitor's loop looks at it between waits.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

// Turns Ctrl-C into a request to stop monitoring for its lifetime.
class InterruptGuard {
public:
    InterruptGuard() {
        interrupted.store(false);
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction previous_ {};
};

}  // namespace

// What prepare() makes of a path and its -p options.
struct Shell::Prepared {
    std::string path;  // with a "UnifiedBusinessObject:<guid>" start written out
    std::vector<std::string> pieces;
    std::string guid;  // of a path that starts at a business object
    std::vector<std::pair<std::string, std::shared_ptr<FormalParameter>>> parameters;

    void attachTo(Request& request) const {
        for (const auto& [method, parameter] : parameters)
            request.addParameterToMethod(method, parameter);
    }
};

Shell::Shell(ServiceFactory* factory, Options options, Output& output)
    : factory_(factory),
      options_(options),
      output_(output),
      reflectors_(std::make_shared<Interpreter::ReflectorMap>()),
      objects_(std::make_shared<Interpreter::UnifiedBusinessObjectMap>()),
      interpreter_(reflectors_) {
    // The first forwarded call builds the unified factory on this thread, which makes it the
    // dispatcher thread; say so explicitly all the same.
    // The manifests are read here; what went wrong with them explains later misses.
    collector_.begin();
    factory_->resetDispatcherThread();
    if (auto* impl = dynamic_cast<ServiceFactoryImpl*>(factory_))
        unified_ = impl->getUnifiedFactory();
    manifestLog_ = collector_.end();
    interpreter_.setUnifiedBusinessObjectMap(objects_);
}

Shell::~Shell() = default;

int Shell::run(const Command& command) {
    int code = kSuccess;
    try {
        if (!unified_) {
            output_.failure(command.name, "the service factory gives no unified factory");
            code = kFailed;
        } else if (command.name == "libraries") {
            code = libraries();
        } else if (command.name == "introspect") {
            code = introspect(command);
        } else if (command.name == "call" || command.name == "get") {
            code = call(command, command.name);
        } else if (command.name == "set") {
            code = set(command);
        } else if (command.name == "monitor") {
            code = monitor(command);
        } else if (command.name == "feature") {
            code = feature(command);
        } else if (command.name == "auth") {
            code = auth(command);
        } else {
            output_.failure(command.name, "unknown command \"" + command.name + "\"");
            code = kBadInput;
        }
    } catch (...) {
        collector_.end();
        output_.failure(command.name, "plug-in code threw " + describeCurrentException());
        code = kFailed;
    }
    pump();
    return code;
}

void Shell::pump() {
    // A task that throws leaves the pump; the tasks behind it stay queued for the next round.
    for (int round = 0; round < 1000; ++round) {
        try {
            factory_->pumpAllDispatcherTasks();
            return;
        } catch (...) {
            output_.failure("pump", "a services task threw " + describeCurrentException());
        }
    }
}

void Shell::shutdown() {
    pump();
    interpreter_ = Interpreter(std::make_shared<Interpreter::ReflectorMap>());
    reflectors_->clear();
    objects_->clear();
    services_.clear();
    if (unified_) {
        try {
            unified_->Reset();
        } catch (...) {
            output_.failure("shutdown",
                            "resetting the factory threw " + describeCurrentException());
        }
    }
}

std::vector<std::shared_ptr<LibraryRecord>> Shell::records() {
    return unified_ ? unified_->getLibraryRecords() : std::vector<std::shared_ptr<LibraryRecord>>();
}

// ---------------------------------------------------------------------------------------------
// libraries

int Shell::libraries() {
    auto list = records();
    auto pairs = [](const std::vector<std::string>& names, const std::vector<unsigned int>& ids,
                    bool prefixed) {
        nlohmann::json items = nlohmann::json::array();
        for (std::size_t i = 0; i < std::max(names.size(), ids.size()); ++i) {
            nlohmann::json item;
            item["name"] = i < names.size()
                               ? nlohmann::json(prefixed ? withoutClassPrefix(names[i]) : names[i])
                               : nlohmann::json();
            item["id"] = i < ids.size() ? nlohmann::json(ids[i]) : nlohmann::json();
            items.push_back(item);
        }
        return items;
    };
    auto describe = [](const nlohmann::json& items) {
        std::string text;
        for (const auto& item : items) {
            text += text.empty() ? "" : ", ";
            text += item["name"].is_null() ? "?" : item["name"].get<std::string>();
            text += " (" + (item["id"].is_null() ? std::string("?") : item["id"].dump()) + ")";
        }
        return text.empty() ? std::string("(none)") : text;
    };

    nlohmann::json libraries = nlohmann::json::array();
    for (const auto& record : list) {
        nlohmann::json library{
            {"name", record->name},
            {"path", record->path},
            {"loaded", record->module != nullptr},
            {"services", pairs(record->serviceNames, record->serviceIds, true)},
            {"featureSets", pairs(record->featureSetNames, record->featureSetIds, true)},
            {"authenticators", pairs(record->authenticatorNames, record->authenticatorIds, false)}};
        libraries.push_back(library);
    }
    if (output_.json()) {
        output_.emit({{"command", "libraries"},
                      {"resources", TovikCoreUtils::FileUtils::getResourcesDirectory()},
                      {"libraries", libraries}});
        return kSuccess;
    }
    auto& out = output_.text();
    if (libraries.empty())
        out << "no libraries below " << TovikCoreUtils::FileUtils::getResourcesDirectory()
            << "/services\n";
    for (const auto& library : libraries) {
        out << library["name"].get<std::string>()
            << (library["loaded"].get<bool>() ? " (loaded)" : " (not loaded)") << '\n'
            << "  path:           " << library["path"].get<std::string>() << '\n'
            << "  services:       " << describe(library["services"]) << '\n'
            << "  feature sets:   " << describe(library["featureSets"]) << '\n'
            << "  authenticators: " << describe(library["authenticators"]) << '\n';
    }
    return kSuccess;
}

// ---------------------------------------------------------------------------------------------
// paths, services and values

std::shared_ptr<Reflector> Shell::lookupService(const std::string& name,
                                                std::vector<LogCollector::Entry>& log,
                                                std::string& problem, bool& missing) {
    missing = false;
    auto known = reflectors_->find(name);
    if (known != reflectors_->end() && known->second)
        return known->second;
    collector_.begin();
    std::shared_ptr<UnifiedService> service;
    try {
        service = factory_->getService(name);
    } catch (...) {
        log = collector_.end();
        problem = "looking up service \"" + name + "\" threw " + describeCurrentException();
        return {};
    }
    log = collector_.end();
    if (!service) {
        problem = "no service \"" + name + "\" could be had";
        missing = true;
        return {};
    }
    auto reflector = ReflectorFactory::GetReflector(service);
    if (!reflector) {
        problem = "service \"" + name + "\" has no reflector (none is registered for \"" +
                  service->getInterfaceName() + "\")";
        return {};
    }
    services_[name] = service;
    (*reflectors_)[name] = reflector;
    return reflector;
}

std::shared_ptr<Reflector> Shell::serviceReflector(const std::string& verb, const std::string& name,
                                                   int& code) {
    std::vector<LogCollector::Entry> log;
    std::string problem;
    bool missing = false;
    auto reflector = lookupService(name, log, problem, missing);
    if (!reflector) {
        output_.failure(verb, problem, log,
                        missing ? diagnoseService(name) : std::vector<std::string>());
        code = kFailed;
    }
    return reflector;
}

std::vector<std::string> Shell::diagnoseService(const std::string& name) {
    const std::string key = "class " + name;
    for (const auto& record : records()) {
        const auto& names = record->serviceNames;
        if (std::find(names.begin(), names.end(), key) == names.end())
            continue;
        if (!record->module)
            return {"library " + record->name + " lists it, but " + record->path +
                    " could not be loaded"};
        const std::string entry = "Inject" + record->name;
        if (!dlsym(record->module, entry.c_str()))
            return {"library " + record->name + " is loaded, but has no injection entry \"" +
                    entry + "\""};
        return {"library " + record->name +
                " is loaded and injected, but registered nothing under \"" + key + "\""};
    }
    std::vector<std::string> notes{"no manifest below " +
                                   TovikCoreUtils::FileUtils::getResourcesDirectory() +
                                   "/services lists a service \"" + name + "\""};
    for (const auto& entry : manifestLog_)
        notes.push_back("while the manifests were read, " + entry.logger + " " + entry.level +
                        ": " + entry.message);
    return notes;
}

bool Shell::prepare(const std::string& verb, const std::string& path, const Params& parameters,
                    Prepared& prepared, int& code) {
    if (path.empty()) {
        output_.failure(verb, "the path is empty");
        code = kBadInput;
        return false;
    }
    prepared.pieces = splitPath(path);
    auto& first = prepared.pieces.front();
    if (first.compare(0, kObjectShorthand.size(), kObjectShorthand) == 0) {
        prepared.guid = first.substr(kObjectShorthand.size());
        first = kObjectStart;
        prepared.parameters.emplace_back(
            kObjectStart,
            GetFormalParameterFromStrings("string", "guid", prepared.guid, objects_, nullptr));
    }
    prepared.path = joinPath(prepared.pieces, prepared.pieces.size());

    std::vector<ParameterText> texts;
    for (const auto& text : parameters) {
        std::string error;
        auto parameter = ParameterText::parseOption(text, error);
        if (!parameter) {
            output_.failure(verb, "malformed -p: " + error);
            code = kBadInput;
            return false;
        }
        if (std::find(prepared.pieces.begin(), prepared.pieces.end(), parameter->method) ==
            prepared.pieces.end()) {
            output_.failure(verb, "-p names the method \"" + parameter->method +
                                      "\", which is no step of the path \"" + prepared.path + "\"");
            code = kBadInput;
            return false;
        }
        texts.push_back(*parameter);
    }

    // The service first: its library's injection entry registers the plug-in's parameter types.
    if (first != kObjectStart && !serviceReflector(verb, first, code))
        return false;

    for (const auto& parameter : texts) {
        auto formal = GetFormalParameterFromStrings(parameter.type, parameter.name, parameter.value,
                                                    objects_, nullptr);
        if (!formal) {
            const std::string shown =
                namesSecureString(parameter.type) ? kMask : "\"" + parameter.value + "\"";
            std::vector<std::string> notes;
            if (parameter.type == "object")
                notes.push_back(
                    "\"object\" takes the GUID of a business object remembered in "
                    "this session");
            output_.failure(verb,
                            "cannot make a parameter of type \"" + parameter.type +
                                "\" from the value " + shown + " (-p " + parameter.method + "=...)",
                            {}, notes);
            code = kBadInput;
            return false;
        }
        if (parameter.method == kObjectStart && parameter.type.find("string") != std::string::npos)
            prepared.guid = parameter.value;
        prepared.parameters.emplace_back(parameter.method, formal);
    }
    return true;
}

std::vector<std::shared_ptr<UnifiedBusinessObject>> Shell::remember(
    const std::shared_ptr<ReturnValue>& value) {
    std::vector<std::shared_ptr<UnifiedBusinessObject>> objects;
    if (auto object = std::dynamic_pointer_cast<UntypedObjectReturnValue>(value)) {
        if (auto carried = object->getUnifiedBusinessObject())
            objects.push_back(carried);
    } else if (auto list = std::dynamic_pointer_cast<ListReturnValue>(value)) {
        for (auto& carried : list->getUnifiedBusinessObjects()) {
            if (carried)
                objects.push_back(carried);
        }
    }
    for (const auto& object : objects)
        (*objects_)[object->getGuid()] = object;
    return objects;
}

std::string Shell::render(const std::shared_ptr<ReturnValue>& value) {
    if (value && !options_.revealSecrets &&
        (std::dynamic_pointer_cast<TypedReturnValue<plexa::SecureString>>(value) ||
         namesSecureString(value->getReturnType())))
        return kMask;
    return GetReturnValueAsString(value);
}

void Shell::printValue(const std::string& verb, const std::string& path,
                       const std::shared_ptr<ReturnValue>& value) {
    const auto objects = remember(value);
    const std::string text = render(value);
    if (output_.json()) {
        nlohmann::json remembered = nlohmann::json::array();
        for (const auto& object : objects)
            remembered.push_back(
                {{"guid", object->getGuid()}, {"interface", object->getInterfaceName()}});
        output_.emit({{"command", verb},
                      {"path", path},
                      {"type", value ? nlohmann::json(value->getReturnType()) : nlohmann::json()},
                      {"list", value ? value->isList() : false},
                      {"value", text},
                      {"objects", remembered}});
        return;
    }
    auto& out = output_.text();
    out << text << '\n';
    for (const auto& object : objects)
        out << "  = " << kObjectShorthand << object->getGuid() << " (" << object->getInterfaceName()
            << ")\n";
}

// ---------------------------------------------------------------------------------------------
// introspect, call, get, set

int Shell::introspect(const Command& command) {
    const std::string verb = "introspect";
    int code = kSuccess;
    Prepared prepared;
    if (!prepare(verb, command.path, command.parameters, prepared, code))
        return code;

    std::shared_ptr<Reflector> reflector;
    std::string title;
    if (prepared.pieces.size() == 1 && prepared.pieces.front() == kObjectStart) {
        auto found = objects_->find(prepared.guid);
        if (found == objects_->end() || !found->second) {
            output_.failure(verb, "no business object with GUID \"" + prepared.guid +
                                      "\" is remembered in this session");
            return kFailed;
        }
        reflector = ReflectorFactory::GetReflector(found->second);
        title = found->second->getInterfaceName() + " " + prepared.guid;
    } else if (prepared.pieces.size() == 1) {
        reflector = (*reflectors_)[prepared.path];
        const auto& service = services_[prepared.path];
        title = prepared.path + " (" + service->getInterfaceName() + " " + service->getGuid() + ")";
    } else {
        auto request = std::make_shared<Request>(prepared.path);
        prepared.attachTo(*request);
        auto result = interpreter_.execute(request);
        if (!result->isSuccess()) {
            output_.failure(verb, result->getErrorMessage());
            return kFailed;
        }
        auto value = result->getResult();
        remember(value);
        reflector = value ? value->getReflector() : nullptr;
        title = value ? value->getReturnType() + " " + render(value) : "";
        if (!reflector) {
            output_.failure(verb, "what \"" + prepared.path + "\" reaches (" +
                                      (value ? "type \"" + value->getReturnType() + "\""
                                             : std::string("no value")) +
                                      ") has no reflector: it is not an object");
            return kFailed;
        }
    }
    if (!reflector) {
        output_.failure(verb, "\"" + prepared.path + "\" has no reflector");
        return kFailed;
    }

    nlohmann::json methods = nlohmann::json::array();
    for (const auto& method : reflector->Methods()->getMethods()) {
        methods.push_back({{"name", method->getMethodName()},
                           {"returnType", method->getReturnType()},
                           {"parameters", method->getParameters()}});
    }
    nlohmann::json properties = nlohmann::json::array();
    for (const auto& name : reflector->Properties()->getPropertyNames()) {
        auto property = reflector->Properties()->getProperty(name);
        properties.push_back({{"name", name},
                              {"type", property->getType()},
                              {"readOnly", property->isReadOnly()},
                              {"kind", propertyKind(property)}});
    }
    if (output_.json()) {
        output_.emit({{"command", verb},
                      {"path", prepared.path},
                      {"object", title},
                      {"methods", methods},
                      {"properties", properties}});
        return kSuccess;
    }
    auto& out = output_.text();
    out << title << '\n' << "  methods:\n";
    if (methods.empty())
        out << "    (none)\n";
    for (const auto& method : methods) {
        out << "    " << method["returnType"].get<std::string>() << ' '
            << method["name"].get<std::string>() << '(' << method["parameters"].get<std::string>()
            << ")\n";
    }
    out << "  properties:\n";
    if (properties.empty())
        out << "    (none)\n";
    for (const auto& property : properties) {
        out << "    " << property["name"].get<std::string>() << ": "
            << property["type"].get<std::string>() << ", "
            << (property["readOnly"].get<bool>() ? "read-only" : "read-write") << ", "
            << property["kind"].get<std::string>() << '\n';
    }
    return kSuccess;
}

int Shell::call(const Command& command, const std::string& verb) {
    int code = kSuccess;
    Prepared prepared;
    if (!prepare(verb, command.path, command.parameters, prepared, code))
        return code;
    auto request = std::make_shared<Request>(prepared.path);
    prepared.attachTo(*request);
    auto result = interpreter_.execute(request);
    if (!result->isSuccess()) {
        output_.failure(verb, result->getErrorMessage());
        return kFailed;
    }
    printValue(verb, prepared.path, result->getResult());
    return kSuccess;
}

int Shell::set(const Command& command) {
    const std::string verb = "set";
    int code = kSuccess;
    std::string error;
    auto typed = ParameterText::parseTypedValue(command.value, error);
    if (!typed) {
        output_.failure(verb, "malformed value: " + error);
        return kBadInput;
    }
    Prepared prepared;
    if (!prepare(verb, command.path, command.parameters, prepared, code))
        return code;
    if (prepared.pieces.size() < 2) {
        output_.failure(verb, "the path \"" + prepared.path + "\" names no property to set");
        return kBadInput;
    }
    const std::string last = prepared.pieces.back();
    auto parameter = GetFormalParameterFromStrings(typed->type, propertyName(last), typed->value,
                                                   objects_, nullptr);
    if (!parameter) {
        const std::string shown =
            namesSecureString(typed->type) ? kMask : "\"" + typed->value + "\"";
        output_.failure(verb, "cannot make a parameter of type \"" + typed->type +
                                  "\" from the value " + shown);
        return kBadInput;
    }
    prepared.parameters.emplace_back(last, parameter);
    auto request = std::make_shared<Request>(prepared.path);
    prepared.attachTo(*request);
    auto result = interpreter_.execute(request);
    if (!result->isSuccess()) {
        output_.failure(verb, result->getErrorMessage());
        return kFailed;
    }
    printValue(verb, prepared.path, result->getResult());
    return kSuccess;
}

// ---------------------------------------------------------------------------------------------
// monitor

int Shell::monitor(const Command& command) {
    const std::string verb = "monitor";
    int code = kSuccess;
    Prepared prepared;
    if (!prepare(verb, command.path, command.parameters, prepared, code))
        return code;
    if (prepared.pieces.front() == kObjectStart) {
        output_.failure(verb, "a monitored path starts at a service, not at a business object");
        return kBadInput;
    }

    // Shared with the callbacks, which may outlive this call if a connection is not released.
    struct State {
        int received = 0;
        std::optional<int> limit;
    };
    auto state = std::make_shared<State>();
    state->limit = command.count;
    auto report = [this, state](const std::string& id, const Subscription::ValueGetter& getter,
                                const std::string& change) {
        if (state->limit && state->received >= *state->limit)
            return;
        ++state->received;
        auto value = getter ? getter() : nullptr;
        remember(value);
        const std::string text = render(value);
        const std::string time = wallClockNow();
        if (output_.json()) {
            nlohmann::json object{
                {"command", "monitor"}, {"time", time}, {"identifier", id}, {"value", text}};
            if (!change.empty())
                object["change"] = change;
            output_.emit(object);
        } else {
            output_.text() << time << "  " << id << "  " << text
                           << (change.empty() ? "" : "  " + change) << std::endl;
        }
    };
    auto subscription = std::make_shared<Subscription>(prepared.path, prepared.path);
    prepared.attachTo(*subscription);
    subscription->setNonListPropertyCallback(
        [report](std::string id, Subscription::ValueGetter getter) { report(id, getter, ""); });
    auto listCallback = [report](std::string id, Subscription::ValueGetter getter, bool a, int b,
                                 int c) {
        report(id, getter,
               "(" + std::string(a ? "true" : "false") + ", " + std::to_string(b) + ", " +
                   std::to_string(c) + ")");
    };
    subscription->setBasicListPropertyCallback(listCallback);
    subscription->setObjectListPropertyCallback(listCallback);
    subscription->setMutableObjectListPropertyCallback(
        [report](std::string id, Subscription::ValueGetter getter, bool a, int b, int c, int d) {
            report(id, getter,
                   "(" + std::string(a ? "true" : "false") + ", " + std::to_string(b) + ", " +
                       std::to_string(c) + ", " + std::to_string(d) + ")");
        });

    auto result = interpreter_.subscribe(subscription);
    if (!result->isSuccess()) {
        output_.failure(verb, result->getErrorMessage());
        return kFailed;
    }
    auto connection = result->getResult();

    InterruptGuard guard;
    const auto dispatcher = unified_->getServicesDispatcher();
    const std::int64_t start = plexa::SteadyClock::now();
    const std::int64_t limitNs =
        command.timeout ? static_cast<std::int64_t>(*command.timeout * 1e9) : 0;
    std::string ended;
    for (;;) {
        if (state->limit && state->received >= *state->limit) {
            ended = "count";
            break;
        }
        if (interrupted.load()) {
            ended = "interrupt";
            break;
        }
        long waitMs = 200;
        if (command.timeout) {
            const std::int64_t remaining = limitNs - (plexa::SteadyClock::now() - start);
            if (remaining <= 0) {
                ended = "timeout";
                break;
            }
            waitMs = static_cast<long>(std::min<std::int64_t>(200, remaining / 1000000 + 1));
        }
        factory_->waitForDispatcherTask(waitMs);
        while (dispatcher->getQueueSize() > 0 &&
               !(state->limit && state->received >= *state->limit)) {
            try {
                factory_->pumpNextDispatcherTask();
            } catch (...) {
                output_.failure("pump", "a services task threw " + describeCurrentException());
            }
        }
    }
    if (auto living = connection.lock())
        living->disconnect();

    if (output_.json())
        output_.emit({{"command", verb},
                      {"path", prepared.path},
                      {"changes", state->received},
                      {"ended", ended}});
    if (ended == "timeout" && state->limit && state->received < *state->limit) {
        std::ostringstream message;
        message << "timed out after " << *command.timeout << " s with " << state->received << " of "
                << *state->limit << " changes";
        output_.failure(verb, message.str());
        return kFailed;
    }
    return kSuccess;
}

// ---------------------------------------------------------------------------------------------
// feature sets and authenticators

int Shell::feature(const Command& command) {
    const std::string verb = "feature";
    unsigned int id = 0;
    if (!parseId(command.target, id)) {
        output_.failure(verb, "\"" + command.target + "\" is no feature-set id (a decimal number)");
        return kBadInput;
    }
    collector_.begin();
    auto adapter = unified_->getFeatureSetAdapter(id);
    auto log = collector_.end();
    if (!adapter) {
        output_.failure(verb, "no feature set " + std::to_string(id) + " could be had", log);
        return kFailed;
    }

    nlohmann::json object{{"command", verb}, {"action", command.action}, {"id", id}};
    if (command.action == "start" || command.action == "stop") {
        auto events = std::make_shared<std::vector<std::shared_ptr<ServiceEvent>>>();
        collector_.begin();
        if (command.action == "start")
            unified_->StartFeatureSet(id, events);
        else
            unified_->StopFeatureSet(id, events);
        log = collector_.end();
        const bool refused = std::any_of(log.begin(), log.end(),
                                         [](const auto& entry) { return entry.level == "error"; });
        if (refused) {
            output_.failure(verb,
                            "feature set " + std::to_string(id) + " was not " +
                                (command.action == "start" ? "started" : "stopped"),
                            log);
            return kFailed;
        }
        nlohmann::json texts = nlohmann::json::array();
        for (const auto& event : *events) {
            if (event)
                texts.push_back(event->toString());
        }
        object["events"] = texts;
        object["started"] = unified_->IsFeatureSetStarted(id);
        if (!output_.json()) {
            output_.text() << "feature set " << id << ": "
                           << (object["started"].get<bool>() ? "started" : "stopped") << '\n';
            for (const auto& text : texts)
                output_.text() << "  event: " << text.get<std::string>() << '\n';
        }
    } else if (command.action == "status") {
        object["provisioned"] = unified_->IsFeatureSetProvisioned(id);
        object["started"] = unified_->IsFeatureSetStarted(id);
        if (!output_.json())
            output_.text() << "feature set " << id << ": "
                           << (object["provisioned"].get<bool>() ? "provisioned"
                                                                 : "not provisioned")
                           << ", " << (object["started"].get<bool>() ? "started" : "not started")
                           << '\n';
    } else {
        auto dependencies = unified_->GetFeatureSetDependencies(id);
        object["dependencies"] = dependencies;
        if (!output_.json())
            output_.text() << "feature set " << id << " depends on: " << joinIds(dependencies)
                           << '\n';
    }
    if (output_.json())
        output_.emit(object);
    return kSuccess;
}

int Shell::auth(const Command& command) {
    const std::string verb = "auth";
    unsigned int id = 0;
    std::vector<LogCollector::Entry> log;
    if (!parseId(command.target, id)) {
        collector_.begin();
        id = unified_->getAuthenticatorId(command.target);
        log = collector_.end();
        if (id == 0)
            id = unified_->getDefaultAuthenticatorId(command.target);
        if (id == 0) {
            output_.failure(verb, "no authenticator named \"" + command.target + "\" is known",
                            log);
            return kFailed;
        }
    }
    collector_.begin();
    auto authenticator = unified_->getAuthenticator(id);
    auto more = collector_.end();
    log.insert(log.end(), more.begin(), more.end());
    if (!authenticator) {
        output_.failure(verb, "no authenticator " + std::to_string(id) + " could be had", log);
        return kFailed;
    }
    std::string library;
    for (const auto& record : records()) {
        const auto& ids = record->authenticatorIds;
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
            library = record->name;
            break;
        }
    }
    const std::string name = unified_->getAuthenticatorName(id);
    const std::string displayName = unified_->getAuthenticatorDisplayName(id);
    const std::string providerName = unified_->getDefaultAuthenticatorName(id);
    if (output_.json()) {
        output_.emit({{"command", verb},
                      {"id", id},
                      {"name", name},
                      {"displayName", displayName},
                      {"providerName", providerName},
                      {"library", library}});
        return kSuccess;
    }
    output_.text() << "authenticator " << id << '\n'
                   << "  name:          " << name << '\n'
                   << "  display name:  " << displayName << '\n'
                   << "  provider name: " << providerName << '\n'
                   << "  library:       " << (library.empty() ? "(unknown)" : library) << '\n';
    return kSuccess;
}

// ---------------------------------------------------------------------------------------------
// completion

std::shared_ptr<Reflector> Shell::reflectorForCompletion(const std::vector<std::string>& pieces) {
    std::shared_ptr<Reflector> reflector;
    const std::string& first = pieces.front();
    if (first.compare(0, kObjectShorthand.size(), kObjectShorthand) == 0) {
        auto found = objects_->find(first.substr(kObjectShorthand.size()));
        if (found == objects_->end() || !found->second)
            return {};
        reflector = ReflectorFactory::GetReflector(found->second);
    } else {
        std::vector<LogCollector::Entry> log;
        std::string problem;
        bool missing = false;
        reflector = lookupService(first, log, problem, missing);
    }
    // Deeper steps only through property reads: completing never calls a method.
    for (std::size_t i = 1; i < pieces.size() && reflector; ++i) {
        auto property = reflector->Properties()->getProperty(propertyName(pieces[i]));
        if (!property)
            return {};
        auto value = property->getValue();
        reflector = value ? value->getReflector() : nullptr;
    }
    return reflector;
}

std::vector<std::string> Shell::completePath(const std::string& partial) {
    std::vector<std::string> candidates;
    try {
        const auto pieces = splitPath(partial);
        if (pieces.size() == 1) {
            for (const auto& record : records()) {
                for (const auto& key : record->serviceNames)
                    candidates.push_back(withoutClassPrefix(key));
            }
            for (const auto& [guid, object] : *objects_)
                candidates.push_back(kObjectShorthand + guid);
        } else {
            std::vector<std::string> prefix(pieces.begin(), pieces.end() - 1);
            auto reflector = reflectorForCompletion(prefix);
            if (reflector) {
                const std::string base = joinPath(prefix, prefix.size()) + "/";
                for (const auto& name : reflector->Methods()->getMethodNames())
                    candidates.push_back(base + name);
                for (const auto& name : reflector->Properties()->getPropertyNames())
                    candidates.push_back(base + name);
            }
        }
    } catch (...) {
        return {};  // completion offers nothing rather than failing the prompt
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const std::string& candidate) {
                                        return candidate.compare(0, partial.size(), partial) != 0;
                                    }),
                     candidates.end());
    return candidates;
}

std::vector<std::string> Shell::authenticatorNames() {
    std::vector<std::string> names;
    for (const auto& record : records()) {
        for (const auto& name : record->authenticatorNames)
            names.push_back(name);
    }
    return names;
}

}  // namespace PlexaShell
