// The host session: service lookup, remembered objects and typed outcomes of reflected calls.
#include "host/HostSession.h"

#include <utility>

#include "framework/ExceptionDescriber.h"
#include "framework/LibraryRecord.h"
#include "framework/ServiceFactory.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedService.h"
#include "host/UnifiedFactoryAccess.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Request.h"
#include "interpreter/Subscription.h"
#include "reflection/FormalParameter.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnValue.h"
#include "reflection/TypeCatalogue.h"

namespace PlexaUnified {

namespace {

// Gives a host typed outcomes for looking up services, calling and subscribing on objects it
// holds, rendering values and making parameters. Calls and subscriptions pass through fromObject,
// which runs them on one shared interpreter and turns its result, or an exception, into an
// outcome. A host typically looks up a service, starts a call at the reflector found, and renders
// the value returned. The session's own state here is objects_, whose snapshot is handed over when
// a parameter is made.
constexpr const char* kPrefix = "class ";

// Drops the prefix only at the very start: "class Foo" becomes "Foo", while "Subclass Foo" stays
// as it is. The 6 is the length of kPrefix and must change with it.
std::string withoutPrefix(const std::string& name) {
    return name.rfind(kPrefix, 0) == 0 ? name.substr(6) : name;
}

// An interpreter without services: requests start at objects the host holds.
Interpreter& objectInterpreter() {
    // executeAt and subscribeAt read neither of its maps, so one instance serves every thread.
    static Interpreter interpreter(std::shared_ptr<Interpreter::ReflectorMap>{});
    // Built on the first call; the language guarantees a single initialisation even when several
    // threads arrive together.
    return interpreter;
}

// The result is read as a value only after isSuccess(); otherwise the interpreter's message is
// passed on unchanged beside the mapped kind.
template <class Outcome, class Result>
Outcome fromResult(const Result& result) {
    if (result->isSuccess())
        return Outcome::success(result->getResult());
    return Outcome::failure(fromInterpreter(result->getErrorKind()), result->getErrorMessage());
}

// Runs one interpreter operation from an object: its result as an outcome, or PluginThrew with
// the description of what plug-in code threw through it.
template <class Outcome, class Run>
Outcome fromObject(Run run) {
    // The result is also unpacked inside the try, so an exception thrown while reading or copying
    // it becomes PluginThrew as well.
    try {
        return fromResult<Outcome>(run(objectInterpreter()));
    } catch (...) {
        return Outcome::failure(HostOutcomeKind::PluginThrew,
                                HostSession::describe(std::current_exception()));
    }
}

}  // namespace

HostSession::HostSession(ObjectLifetimePolicy policy) : objects_(policy) {}

HostSession::~HostSession() = default;

// Looks the service up by its name without the prefix and reports how far it got. The outcome is
// decided from what was gathered, so the lookup may carry a load state and load error even when no
// service was found.
ServiceLookup HostSession::lookUpService(const std::string& name) {
    ServiceLookup lookup;
    lookup.name = withoutPrefix(name);
    try {
        lookup.service = ServiceFactory::getInstance()->getService(lookup.name);
        // Read after getService(), so the load state and error are those that stand once that call
        // has returned.
        if (auto record = UnifiedFactoryAccess::libraryRecordOfService(lookup.name)) {
            lookup.listed = true;
            lookup.loadState = record->loadState();
            lookup.loadError = record->loadError();
        }
        if (lookup.service)
            lookup.reflector = ReflectorFactory::GetReflector(lookup.service);
    } catch (...) {
        // Fields filled before the exception stay set, but loadError now holds the exception's
        // description, replacing any text taken from the record.
        lookup.kind = HostOutcomeKind::PluginThrew;
        lookup.loadError = describe(std::current_exception());
        return lookup;
    }
    // A service without a reflector does not count as found, because a call needs a reflector to
    // start from. Of the failures, a library that did not load or lacks its entry is told apart
    // from a name that is simply not there.
    if (lookup.service && lookup.reflector) {
        lookup.kind = HostOutcomeKind::Success;
    } else if (lookup.loadState == LibraryLoadState::LoadFailed ||
               lookup.loadState == LibraryLoadState::EntryMissing) {
        lookup.kind = HostOutcomeKind::ServiceNotLoaded;
    } else {
        lookup.kind = HostOutcomeKind::ServiceNotFound;
    }
    return lookup;
}

// Names come in the order of the records and of each record's own list; a name listed twice is
// returned twice. They lose their prefix just as lookUpService() strips it, so they can be passed
// back to it.
std::vector<std::string> HostSession::listedServiceNames() {
    std::vector<std::string> names;
    for (const auto& record : UnifiedFactoryAccess::libraryRecords()) {
        if (!record)
            continue;
        for (const std::string& name : record->serviceNames)
            names.push_back(withoutPrefix(name));
    }
    return names;
}

HostSession::ValueOutcome HostSession::call(std::shared_ptr<Reflector> start,
                                            std::shared_ptr<Request> request) {
    // The lambda moves from the captured parameters, which is sound because fromObject runs it
    // exactly once and before this function returns.
    return fromObject<ValueOutcome>([&](Interpreter& interpreter) {
        return interpreter.executeAt(std::move(start), std::move(request));
    });
}

HostSession::ValueOutcome HostSession::call(std::shared_ptr<UnifiedBusinessObject> start,
                                            std::shared_ptr<Request> request) {
    return fromObject<ValueOutcome>([&](Interpreter& interpreter) {
        return interpreter.executeAt(std::move(start), std::move(request));
    });
}

HostSession::SubscriptionOutcome HostSession::subscribe(
    std::shared_ptr<Reflector> start, std::shared_ptr<Subscription> subscription) {
    return fromObject<SubscriptionOutcome>([&](Interpreter& interpreter) {
        return interpreter.subscribeAt(std::move(start), std::move(subscription));
    });
}

HostSession::SubscriptionOutcome HostSession::subscribe(
    std::shared_ptr<UnifiedBusinessObject> start, std::shared_ptr<Subscription> subscription) {
    return fromObject<SubscriptionOutcome>([&](Interpreter& interpreter) {
        return interpreter.subscribeAt(std::move(start), std::move(subscription));
    });
}

// Rendering may throw, which gives PluginThrew, and a text with a NUL byte is refused.
HostOutcome<std::string> HostSession::render(std::shared_ptr<ReturnValue> value) {
    std::string text;
    try {
        text = TypeCatalogue::renderValue(std::move(value));
    } catch (...) {
        return HostOutcome<std::string>::failure(HostOutcomeKind::PluginThrew,
                                                 describe(std::current_exception()));
    }
    // Code that takes the text as a C string would stop at the NUL: the three bytes a, NUL, b
    // would arrive as just "a".
    if (text.find('\0') != std::string::npos) {
        return HostOutcome<std::string>::failure(HostOutcomeKind::ValueNotRepresentable,
                                                 "The value's text holds a NUL byte.");
    }
    return HostOutcome<std::string>::success(std::move(text));
}

HostOutcome<std::shared_ptr<FormalParameter>> HostSession::makeParameter(const std::string& type,
                                                                         const std::string& name,
                                                                         const std::string& text) {
    using Outcome = HostOutcome<std::shared_ptr<FormalParameter>>;
    // The snapshot of remembered objects goes along with the type, name and text; a null result is
    // reported as ParametersRejected, with the type named in the message.
    auto parameter = TypeCatalogue::makeParameter(type, name, text, objects_.snapshot());
    if (!parameter) {
        return Outcome::failure(HostOutcomeKind::ParametersRejected,
                                "No parameter of type \"" + type + "\" could be made.");
    }
    return Outcome::success(std::move(parameter));
}

// Being noexcept, it can be called from the catch blocks above while they build their failure,
// without a second exception leaving them from here.
std::string HostSession::describe(std::exception_ptr exception) noexcept {
    return ExceptionDescriber::describe(exception).text;
}

}  // namespace PlexaUnified
