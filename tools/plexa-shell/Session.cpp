// What one shell session holds, and the steps every command shares.
#include "Session.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>

#include "ParameterMaker.h"
#include "SecretText.h"
#include "TovikCoreUtils/StringUtils.h"
#include "framework/LibraryRecord.h"
#include "framework/ServiceFactory.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"
#include "host/UnifiedFactoryAccess.h"
#include "interpreter/InterpreterResult.h"
#include "interpreter/Request.h"
#include "interpreter/Subscription.h"
#include "reflection/FormalParameter.h"
#include "reflection/ListReturnValue.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"

namespace PlexaShell {

using namespace PlexaUnified;

namespace {

// Carries a command from its path text to a result or a Failure. prepare splits and checks the
// path, reaches the service it starts at and makes the parameters; execute or subscribe then hands
// the PreparedPath to the host session or the interpreter, and remember stores the business
// objects of a result so that later paths can start at their GUID. pump and pumpOne run queued
// tasks and turn their exceptions into failures. shutdown comes last, since it drops services_ and
// host_, which prepare, execute and subscribe use.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        // Empty pieces are kept, so "a//b" gives "a", "" and "b", and an empty path gives one
        // empty piece. prepare relies on this to find misplaced slashes.
        pieces.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos)
            return pieces;
        start = slash + 1;
    }
}

// No pieces give an empty text, which is what prepare stores as the steps of a path that is only a
// start.
std::string joinPath(const std::vector<std::string>& pieces) {
    std::string path;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        path += (i ? "/" : "") + pieces[i];
    return path;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix is compared as far as it goes and so does not match; no
    // length check is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string describeCurrentException() {
    return HostSession::describe(std::current_exception());
}

// "getName" and "GETName" both give "Name". substr stops at the end of the text, so a step of
// fewer than three letters comes back unchanged.
std::string propertyName(const std::string& step) {
    const std::string prefix = step.substr(0, 3);
    if (TovikCoreUtils::caseInsensitiveStringEquals(prefix, "get") ||
        TovikCoreUtils::caseInsensitiveStringEquals(prefix, "set"))
        return step.substr(3);
    return step;
}

void PreparedPath::attachTo(Request& request) const {
    // Parameters go over in the order the -p options were given, and a method may occur more than
    // once.
    for (const auto& [method, parameter] : parameters)
        request.addParameterToMethod(method, parameter);
}

Session::Session(ServiceFactory* factory)
    : factory_(factory),
      host_(std::make_unique<HostSession>(
          ObjectLifetimePolicy{kRememberedObjects, ObjectLifetimePolicy::Retention::Held,
                               ObjectLifetimePolicy::WhenFull::EvictOldest})),
      interpreter_(std::make_shared<Interpreter::ReflectorMap>()) {
    // The first call into the factory builds the unified factory on this thread, which makes it
    // the dispatcher thread; say so explicitly all the same. The manifests are read here; what
    // went wrong with them explains later misses.
    collector_.begin();
    factory_->resetDispatcherThread();
    unified_ = UnifiedFactoryAccess::unifiedFactory();
    manifestLog_ = collector_.end();
    // Made last because it keeps references to the host session, the collector and manifestLog_.
    // host_ must therefore not be replaced while services_ lives.
    services_ = std::make_unique<ServiceDirectory>(*host_, collector_, manifestLog_);
}

// Members are destroyed in reverse order of declaration: the watches go first, then services_, and
// only then host_ and the collector it refers to.
Session::~Session() = default;

std::vector<std::shared_ptr<LibraryRecord>> Session::records() const {
    return unified_ ? UnifiedFactoryAccess::libraryRecords()
                    : std::vector<std::shared_ptr<LibraryRecord>>();
}

Result<std::shared_ptr<Reflector>> Session::service(const std::string& name) {
    return services_->service(name);
}

std::shared_ptr<UnifiedService> Session::serviceObject(const std::string& name) const {
    return services_->serviceObject(name);
}

Result<std::shared_ptr<FormalParameter>> Session::makeParameter(const ParameterText& text,
                                                                const std::string& where) {
    return ParameterMaker(*host_).make(text, where);
}

std::shared_ptr<UnifiedBusinessObject> Session::object(const std::string& guid) {
    // host_ is empty after shutdown; the answer is then the same as for an unknown GUID.
    return host_ ? host_->objects().find(guid) : nullptr;
}

std::vector<std::string> Session::objectGuids() {
    std::vector<std::string> guids;
    if (host_) {
        const auto objects = host_->objects().snapshot();  // alive for the loop
        for (const auto& [guid, object] : *objects)
            guids.push_back(guid);
    }
    return guids;
}

// The texts are checked before anything is looked up, so a mistyped path or -p option is refused
// without loading a library. The first failure ends the work, and no partly filled PreparedPath is
// returned.
Result<PreparedPath> Session::prepare(const std::string& path,
                                      const std::vector<std::string>& parameters) {
    if (path.empty())
        return Failure::badInput("the path is empty");
    PreparedPath prepared;
    prepared.path = path;
    prepared.pieces = splitPath(path);
    if (std::find(prepared.pieces.begin(), prepared.pieces.end(), "") != prepared.pieces.end())
        return Failure::badInput("the path \"" + path +
                                 "\" has an empty step (SERVICE/step/step... with no '//' and "
                                 "no '/' at either end)");
    // There is at least one piece, and from here on none is empty, which lets execute and
    // subscribe take front() and back() unchecked.
    const std::string& first = prepared.pieces.front();
    // "UnifiedBusinessObject:42/getName" starts at the object with guid "42" and has the steps
    // "getName". The bare "UnifiedBusinessObject" lacks the colon, so it fails this test and is
    // caught by the next; its guid stays empty until a parameter gives it.
    if (startsWith(first, kObjectShorthand)) {
        prepared.start = PreparedPath::Start::Object;
        prepared.guid = first.substr(std::string(kObjectShorthand).size());
    } else if (first == kObjectStart) {
        prepared.start = PreparedPath::Start::ObjectStep;
    }
    prepared.steps = joinPath({prepared.pieces.begin() + 1, prepared.pieces.end()});

    std::vector<ParameterText> texts;
    for (const auto& text : parameters) {
        auto parameter = ParameterText::parseOption(text);
        if (!parameter)
            return parameter.failure();
        // The match is exact, letter case included, and covers the first piece too. The
        // interpreter's own form needs that, because its GUID parameter names the
        // "UnifiedBusinessObject" step itself.
        if (std::find(prepared.pieces.begin(), prepared.pieces.end(), parameter->method) ==
            prepared.pieces.end())
            return Failure::badInput("-p names the method \"" + parameter->method +
                                     "\", which is no step of the path \"" + path + "\"");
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
        // subscribe finds its object by this guid, whereas execute leaves the GUID parameter to
        // the interpreter. The copy has to be taken before the value is wiped below; if several
        // parameters match, the last one counts.
        if (text.method == kObjectStart && text.type.find("string") != std::string::npos)
            prepared.guid = text.value;
        prepared.parameters.emplace_back(text.method, *formal);
        // The formal parameter is made by now, so the text is no longer needed. Wiping any earlier
        // would hand makeParameter an empty value.
        SecretText::wipe(text.value);
    }
    return prepared;
}

namespace {

// A failure of the framework from a host outcome; plug-in code that threw says so.
template <class T>
Failure failureOf(const HostOutcome<T>& outcome) {
    Failure failure = Failure::failed(outcome.kind == HostOutcomeKind::PluginThrew
                                          ? "plug-in code threw " + outcome.message
                                          : outcome.message);
    // The kind travels with the failure because execute records it in the call statistics.
    failure.kind = outcome.kind;
    return failure;
}

// The failure for a GUID start that names no remembered object, in the interpreter's words.
Failure noObject(const std::string& guid) {
    Failure failure = Failure::failed("No UnifiedBusinessObject found for GUID:" + guid);
    failure.kind = HostOutcomeKind::ObjectNotFound;
    return failure;
}

}  // namespace

Result<std::shared_ptr<ReturnValue>> Session::execute(const PreparedPath& prepared) {
    // The time taken covers the whole run, including finding the start and building the request,
    // and failed runs are timed as well.
    const auto started = std::chrono::steady_clock::now();
    auto value = executeUntimed(prepared);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // A failure the framework gave no kind of (a service the shell could not reach) still fails.
    auto kind = HostOutcomeKind::Success;
    if (!value)
        kind = value.failure().kind == HostOutcomeKind::Success ? HostOutcomeKind::ServiceNotFound
                                                                : value.failure().kind;
    // "calendar/getEvents/getCount" is counted under "calendar" and "getCount". Paths that start
    // at an object share one name, so GUIDs do not spread the counts. A path of a single piece has
    // that piece as its last step too.
    calls_.record(prepared.start == PreparedPath::Start::Service ? prepared.pieces.front()
                                                                 : std::string(kObjectStart),
                  prepared.pieces.back(), kind,
                  std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    return value;
}

Result<std::shared_ptr<ReturnValue>> Session::executeUntimed(const PreparedPath& prepared) {
    if (prepared.start == PreparedPath::Start::ObjectStep) {
        // The interpreter's own form: the path as written, the GUID a parameter of its first step.
        auto request = std::make_shared<Request>(prepared.path);
        prepared.attachTo(*request);
        // The interpreter works on the map it was given last, so it gets a fresh snapshot before
        // each run; otherwise objects remembered since the previous run would not be found.
        interpreter_.setUnifiedBusinessObjectMap(host_->objects().snapshot());
        auto result = interpreter_.execute(request);
        if (!result->isSuccess()) {
            Failure failure = Failure::failed(result->getErrorMessage());
            // Translated to the host's kinds so that execute can treat failures of this route and
            // of the host session alike.
            failure.kind = fromInterpreter(result->getErrorKind());
            return failure;
        }
        return result->getResult();
    }
    // Only the steps after the start go into the request, because the start itself is passed to
    // call as an object or a reflector.
    auto request = std::make_shared<Request>(prepared.steps);
    prepared.attachTo(*request);
    HostSession::ValueOutcome outcome;
    if (prepared.start == PreparedPath::Start::Object) {
        auto start = object(prepared.guid);
        if (!start)
            return noObject(prepared.guid);
        outcome = host_->call(start, request);
    } else {
        // After prepare this is normally answered from the directory's stored services, without
        // another lookup.
        auto start = service(prepared.pieces.front());
        if (!start)
            return start.failure();
        outcome = host_->call(*start, request);
    }
    if (!outcome.ok())
        return failureOf(outcome);
    return outcome.value;
}

Result<std::weak_ptr<PropertyNotifierConnection>> Session::subscribe(
    const PreparedPath& prepared, std::shared_ptr<Subscription> subscription) {
    // The caller built the subscription with the steps as its path; the parameters are added here
    // and need not be attached beforehand.
    prepared.attachTo(*subscription);
    HostSession::SubscriptionOutcome outcome;
    if (prepared.start == PreparedPath::Start::Service) {
        auto start = service(prepared.pieces.front());
        if (!start)
            return start.failure();
        outcome = host_->subscribe(*start, subscription);
    } else {
        // Serves both kinds of object start, with the guid cut from the path or taken from a
        // parameter. If no parameter gave one, the search runs with an empty guid.
        auto start = object(prepared.guid);
        if (!start)
            return noObject(prepared.guid);
        outcome = host_->subscribe(start, subscription);
    }
    if (!outcome.ok())
        return failureOf(outcome);
    return outcome.value;
}

// For "calendar/getOwner/name" it takes the reflector of "calendar", reads the property "Owner",
// and looks up "name" on the reflector of that value. An unknown property or a missing value gives
// an empty result, not a failure.
std::shared_ptr<Reflector> Session::reflectorByProperties(const std::vector<std::string>& pieces) {
    if (pieces.empty())
        return {};
    std::shared_ptr<Reflector> reflector;
    const std::string& first = pieces.front();
    if (startsWith(first, kObjectShorthand) || first == kObjectStart) {
        if (first == kObjectStart)
            return {};  // the GUID comes with a parameter
        auto found = object(first.substr(std::string(kObjectShorthand).size()));
        if (!found)
            return {};
        reflector = ReflectorFactory::GetReflector(found);
    } else {
        // find is used instead of service because a miss is not reported here, though a first use
        // may still load the library.
        reflector = services_->find(first);
    }
    for (std::size_t i = 1; i < pieces.size() && reflector; ++i) {
        auto property = reflector->Properties()->getProperty(propertyName(pieces[i]));
        if (!property)
            return {};
        auto value = property->getValue();
        // An empty reflector ends the loop, so a value that cannot be looked into makes the whole
        // answer empty.
        reflector = value ? value->getReflector() : nullptr;
    }
    return reflector;
}

std::vector<std::shared_ptr<UnifiedBusinessObject>> Session::remember(
    const std::shared_ptr<ReturnValue>& value) {
    std::vector<std::shared_ptr<UnifiedBusinessObject>> objects;
    // A value of another type, or an empty one, fails both casts and gives an empty list.
    if (auto object = std::dynamic_pointer_cast<UntypedObjectReturnValue>(value)) {
        if (auto carried = object->getUnifiedBusinessObject())
            objects.push_back(carried);
    } else if (auto list = std::dynamic_pointer_cast<ListReturnValue>(value)) {
        for (auto& carried : list->getUnifiedBusinessObjects()) {
            // Empty entries are left out, so callers can use the returned pointers unchecked; the
            // order of the list is kept.
            if (carried)
                objects.push_back(carried);
        }
    }
    for (const auto& object : objects)
        (void)host_->objects().remember(object);
    return objects;
}

void Session::addWatch(const std::string& path, std::unique_ptr<PropertyWatch> watch) {
    // A watch already held for the path is destroyed by the assignment; callers who want to keep
    // it must take it first.
    watches_[path] = std::move(watch);
}

std::unique_ptr<PropertyWatch> Session::takeWatch(const std::string& path) {
    auto found = watches_.find(path);
    if (found == watches_.end())
        return nullptr;
    // Moved out before the entry is erased, as erasing would destroy the watch along with it.
    auto watch = std::move(found->second);
    watches_.erase(found);
    return watch;
}

std::vector<std::pair<std::string, std::unique_ptr<PropertyWatch>>> Session::takeWatches() {
    std::vector<std::pair<std::string, std::unique_ptr<PropertyWatch>>> watches;
    for (auto& [path, watch] : watches_)
        watches.emplace_back(path, std::move(watch));
    // The loop leaves empty pointers behind; without clearing, watching would still answer true
    // for these paths.
    watches_.clear();
    return watches;
}

std::vector<Failure> Session::pump() {
    // A task that throws leaves the pump; the tasks behind it stay queued for the next round.
    std::vector<Failure> failures;
    // A round that ends without an exception finishes the loop: two throwing tasks make three
    // rounds and two failures. The limit of 1000 keeps tasks that throw and queue themselves again
    // from holding the session forever.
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
    // No failure means that the task ran through or that none was queued; the caller cannot tell
    // which.
    return std::nullopt;
}

// The order matters: services_ refers to the host session and must go before it, and the factory
// is reset only after the session has let go of its own holdings. Afterwards service, prepare,
// execute and subscribe must not be called, while object and objectGuids answer as if nothing were
// remembered.
std::vector<Failure> Session::shutdown() {
    std::vector<Failure> failures;
    watches_.clear();
    interpreter_ = Interpreter(std::make_shared<Interpreter::ReflectorMap>());
    // Lets go of the snapshot from the last run, which could otherwise keep remembered objects
    // alive beyond host_.
    interpreter_.setUnifiedBusinessObjectMap(nullptr);
    services_.reset();
    host_.reset();
    if (unified_) {
        try {
            unified_->Reset();
        } catch (...) {
            // An exception from the reset is reported and not passed on, so the caller still gets
            // to finish its own ending. unified_ stays set either way.
            failures.push_back(
                Failure::failed("resetting the factory threw " + describeCurrentException()));
        }
    }
    return failures;
}

}  // namespace PlexaShell
