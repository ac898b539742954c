// What one shell session holds, and the steps every command shares.
#include "Session.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "SecretText.h"
#include "TovikCoreUtils/FileUtils.h"
#include "TovikCoreUtils/StringUtils.h"
#include "framework/LibraryLoadState.h"
#include "framework/LibraryRecord.h"
#include "framework/RegistryKey.h"
#include "framework/ServiceFactory.h"
#include "framework/ServiceFactoryImpl.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedException.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"
#include "interpreter/InterpreterResult.h"
#include "interpreter/Request.h"
#include "reflection/FormalParameter.h"
#include "reflection/ListReturnValue.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnValue.h"
#include "reflection/ToFormalParameterConversions.h"
#include "reflection/UntypedObjectReturnValue.h"

namespace PlexaShell {

using namespace PlexaUnified;
using ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings;

namespace {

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

std::string joinPath(const std::vector<std::string>& pieces) {
    std::string path;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        path += (i ? "/" : "") + pieces[i];
    return path;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The range a whole-number type takes, for a value it could not be made from; empty for others.
std::string rangeOf(const std::string& type) {
    const std::string element =
        startsWith(type, "list(") && type.back() == ')' ? type.substr(5, type.size() - 6) : type;
    if (element == "int" || element == "long")
        return "\"" + element + "\" takes whole numbers from " +
               std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
               std::to_string(std::numeric_limits<std::int32_t>::max()) +
               (element == "long" ? " (32 bits)" : "");
    if (element == "unsigned int")
        return "\"unsigned int\" takes whole numbers from 0 to " +
               std::to_string(std::numeric_limits<std::uint32_t>::max());
    if (element == "long long")
        return "\"long long\" takes whole numbers from " +
               std::to_string(std::numeric_limits<long long>::min()) + " to " +
               std::to_string(std::numeric_limits<long long>::max());
    return {};
}

// The built-in lists whose elements are separated by ';' and cannot hold a '|'.
bool isValueList(const std::string& type) {
    static const std::vector<std::string> lists{
        "list(int)",  "list(unsigned int)", "list(float)", "list(bool)",
        "list(long)", "list(long long)",    "list(char)"};
    return std::find(lists.begin(), lists.end(), type) != lists.end();
}

// A value of a built-in list whose separator is wrong for its element type, or nothing.
std::optional<std::string> separatorProblem(const ParameterText& text) {
    if (!isValueList(text.type))
        return std::nullopt;
    if (text.value.find('|') != std::string::npos)
        return "the elements of a \"" + text.type + "\" value are separated by ';', not '|' (\"" +
               text.value + "\")";
    if (text.type == "list(char)") {
        std::string::size_type start = 0;
        for (;;) {
            const auto end = text.value.find(';', start);
            const auto length = (end == std::string::npos ? text.value.size() : end) - start;
            if (length > 1)
                return "the elements of a \"list(char)\" value are single characters separated "
                       "by ';' (\"" +
                       text.value + "\")";
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    return std::nullopt;
}

}  // namespace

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

std::string propertyName(const std::string& step) {
    const std::string prefix = step.substr(0, 3);
    if (TovikCoreUtils::caseInsensitiveStringEquals(prefix, "get") ||
        TovikCoreUtils::caseInsensitiveStringEquals(prefix, "set"))
        return step.substr(3);
    return step;
}

bool PreparedPath::startsAtObject() const {
    return !pieces.empty() && pieces.front() == Session::kObjectStart;
}

void PreparedPath::attachTo(Request& request) const {
    for (const auto& [method, parameter] : parameters)
        request.addParameterToMethod(method, parameter);
}

Session::Session(ServiceFactory* factory)
    : factory_(factory),
      reflectors_(std::make_shared<Interpreter::ReflectorMap>()),
      objects_(std::make_shared<Interpreter::UnifiedBusinessObjectMap>()),
      interpreter_(reflectors_) {
    // The first forwarded call builds the unified factory on this thread, which makes it the
    // dispatcher thread; say so explicitly all the same. The manifests are read here; what went
    // wrong with them explains later misses.
    collector_.begin();
    factory_->resetDispatcherThread();
    if (auto* impl = dynamic_cast<ServiceFactoryImpl*>(factory_))
        unified_ = impl->getUnifiedFactory();
    manifestLog_ = collector_.end();
    interpreter_.setUnifiedBusinessObjectMap(objects_);
}

Session::~Session() = default;

std::vector<std::shared_ptr<LibraryRecord>> Session::records() const {
    return unified_ ? unified_->getLibraryRecords() : std::vector<std::shared_ptr<LibraryRecord>>();
}

std::shared_ptr<Reflector> Session::lookup(const std::string& name,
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

Result<std::shared_ptr<Reflector>> Session::service(const std::string& name) {
    std::vector<LogCollector::Entry> log;
    std::string problem;
    bool missing = false;
    auto reflector = lookup(name, log, problem, missing);
    if (!reflector)
        return Failure::failed(problem, std::move(log),
                               missing ? diagnoseService(name) : std::vector<std::string>());
    return reflector;
}

std::shared_ptr<UnifiedService> Session::serviceObject(const std::string& name) const {
    const auto found = services_.find(name);
    return found == services_.end() ? nullptr : found->second;
}

std::vector<std::string> Session::diagnoseService(const std::string& name) const {
    const std::string key = registryKey(name);
    for (const auto& record : records()) {
        const auto& names = record->serviceNames;
        if (std::find(names.begin(), names.end(), key) == names.end())
            continue;
        const std::string error = record->loadError();
        switch (record->loadState()) {
            case LibraryLoadState::LoadFailed:
                return {"library " + record->name + " lists it, but " + record->path +
                        " could not be loaded" + (error.empty() ? "" : ": " + error)};
            case LibraryLoadState::EntryMissing:
                return {"library " + record->name + " is loaded, but has no injection entry \"" +
                        error + "\""};
            case LibraryLoadState::Injected:
                return {"library " + record->name +
                        " is loaded and injected, but registered nothing under \"" + key + "\""};
            case LibraryLoadState::NotLoaded:
            case LibraryLoadState::Loading:
                break;
        }
        return {"library " + record->name + " lists it; its load state is \"" +
                toString(record->loadState()) + "\""};
    }
    std::vector<std::string> notes{"no manifest below " +
                                   TovikCoreUtils::FileUtils::getResourcesDirectory() +
                                   "/services lists a service \"" + name + "\""};
    for (const auto& entry : manifestLog_)
        notes.push_back("while the manifests were read, " + entry.logger + " " + entry.level +
                        ": " + LogCollector::shownMessage(entry));
    return notes;
}

Result<PreparedPath> Session::prepare(const std::string& path,
                                      const std::vector<std::string>& parameters) {
    if (path.empty())
        return Failure::badInput("the path is empty");
    PreparedPath prepared;
    prepared.pieces = splitPath(path);
    if (std::find(prepared.pieces.begin(), prepared.pieces.end(), "") != prepared.pieces.end())
        return Failure::badInput("the path \"" + path +
                                 "\" has an empty step (SERVICE/step/step... with no '//' and "
                                 "no '/' at either end)");
    auto& first = prepared.pieces.front();
    if (startsWith(first, kObjectShorthand)) {
        prepared.guid = first.substr(std::string(kObjectShorthand).size());
        first = kObjectStart;
        prepared.parameters.emplace_back(
            kObjectStart,
            GetFormalParameterFromStrings("string", "guid", prepared.guid, objects_, nullptr));
    }
    prepared.path = joinPath(prepared.pieces);

    std::vector<ParameterText> texts;
    for (const auto& text : parameters) {
        auto parameter = ParameterText::parseOption(text);
        if (!parameter)
            return parameter.failure();
        if (std::find(prepared.pieces.begin(), prepared.pieces.end(), parameter->method) ==
            prepared.pieces.end())
            return Failure::badInput("-p names the method \"" + parameter->method +
                                     "\", which is no step of the path \"" + prepared.path + "\"");
        texts.push_back(std::move(*parameter));
    }

    // The service first: its library's injection entry registers the plug-in's parameter types.
    if (!prepared.startsAtObject()) {
        auto reflector = service(first);
        if (!reflector)
            return reflector.failure();
    }

    for (auto& text : texts) {
        auto formal = makeParameter(text, "-p " + text.method + "=...");
        if (!formal)
            return formal.failure();
        if (text.method == kObjectStart && text.type.find("string") != std::string::npos)
            prepared.guid = text.value;
        prepared.parameters.emplace_back(text.method, *formal);
        SecretText::wipe(text.value);
    }
    return prepared;
}

Result<std::shared_ptr<FormalParameter>> Session::makeParameter(const ParameterText& text,
                                                                const std::string& where) {
    const std::string suffix = where.empty() ? "" : " (" + where + ")";
    if (auto problem = separatorProblem(text))
        return Failure::badInput(*problem + suffix);
    auto formal =
        GetFormalParameterFromStrings(text.type, text.name, text.value, objects_, nullptr);
    if (formal)
        return formal;
    const std::string shown =
        SecretText::namesSecureString(text.type) ? SecretText::kMask : "\"" + text.value + "\"";
    std::string message =
        "cannot make a parameter of type \"" + text.type + "\" from the value " + shown + suffix;
    const std::string range = rangeOf(text.type);
    if (!range.empty())
        message += ": " + range;
    std::vector<std::string> notes;
    if (text.type == "object")
        notes.push_back(
            "\"object\" takes the GUID of a business object remembered in this session");
    return Failure::badInput(message, notes);
}

Result<std::shared_ptr<ReturnValue>> Session::execute(const PreparedPath& prepared) {
    auto request = std::make_shared<Request>(prepared.path);
    prepared.attachTo(*request);
    auto result = interpreter_.execute(request);
    if (!result->isSuccess())
        return Failure::failed(result->getErrorMessage());
    return result->getResult();
}

std::shared_ptr<Reflector> Session::reflectorByProperties(const std::vector<std::string>& pieces) {
    if (pieces.empty())
        return {};
    std::shared_ptr<Reflector> reflector;
    const std::string& first = pieces.front();
    if (startsWith(first, kObjectShorthand) || first == kObjectStart) {
        if (first == kObjectStart)
            return {};  // the GUID comes with a parameter
        auto found = objects_->find(first.substr(std::string(kObjectShorthand).size()));
        if (found == objects_->end() || !found->second)
            return {};
        reflector = ReflectorFactory::GetReflector(found->second);
    } else {
        std::vector<LogCollector::Entry> log;
        std::string problem;
        bool missing = false;
        reflector = lookup(first, log, problem, missing);
    }
    for (std::size_t i = 1; i < pieces.size() && reflector; ++i) {
        auto property = reflector->Properties()->getProperty(propertyName(pieces[i]));
        if (!property)
            return {};
        auto value = property->getValue();
        reflector = value ? value->getReflector() : nullptr;
    }
    return reflector;
}

std::vector<std::shared_ptr<UnifiedBusinessObject>> Session::remember(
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

std::vector<Failure> Session::pump() {
    // A task that throws leaves the pump; the tasks behind it stay queued for the next round.
    std::vector<Failure> failures;
    for (int round = 0; round < 1000; ++round) {
        try {
            factory_->pumpAllDispatcherTasks();
            break;
        } catch (...) {
            failures.push_back(
                Failure::failed("a services task threw " + describeCurrentException()));
        }
    }
    return failures;
}

std::optional<Failure> Session::pumpOne() {
    try {
        factory_->pumpNextDispatcherTask();
    } catch (...) {
        return Failure::failed("a services task threw " + describeCurrentException());
    }
    return std::nullopt;
}

std::vector<Failure> Session::shutdown() {
    std::vector<Failure> failures;
    interpreter_ = Interpreter(std::make_shared<Interpreter::ReflectorMap>());
    reflectors_->clear();
    objects_->clear();
    services_.clear();
    if (unified_) {
        try {
            unified_->Reset();
        } catch (...) {
            failures.push_back(
                Failure::failed("resetting the factory threw " + describeCurrentException()));
        }
    }
    return failures;
}

}  // namespace PlexaShell
