// Interpreter: request execution, GUID lookup, property subscriptions and callback creation.
#include "interpreter/Interpreter.h"

#include <functional>
#include <string_view>
#include <utility>

#include "TovikCoreUtils/StringUtils.h"
#include "framework/PropertyNotifierConnection.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedService.h"
#include "interpreter/ReflectionCallback.h"
#include "interpreter/ReflectionCallbackFactory.h"
#include "interpreter/Request.h"
#include "interpreter/Subscription.h"
#include "interpreter/internal/StepCache.h"
#include "reflection/ActualParameter.h"
#include "reflection/FormalParameter.h"
#include "reflection/ListProperty.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/MutableListProperty.h"
#include "reflection/NonListProperty.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ReturnValue.h"
#include "reflection/internal/ResultBlocks.h"

namespace PlexaUnified {

namespace {

using ReturnValueResult = Interpreter::ReturnValueResult;
using SubscriptionResult = Interpreter::SubscriptionResult;
using ObjectResult = InterpreterResult<std::shared_ptr<UnifiedBusinessObject>>;

using Kind = InterpreterErrorKind;

// The results of execute, in the recycled blocks reflected calls use: a host that executes a
// request and releases its result on one thread takes nothing from the general allocator.
template <typename... Args>
std::shared_ptr<ReturnValueResult> makeValueResult(Args&&... args) {
    return std::allocate_shared<ReturnValueResult>(
        detail::ResultBlockAllocator<ReturnValueResult>(), std::forward<Args>(args)...);
}

std::shared_ptr<ReturnValueResult> valueFailure(const std::string& message, Kind kind) {
    return makeValueResult(std::shared_ptr<ReturnValue>(), message, kind);
}

std::shared_ptr<SubscriptionResult> subscriptionFailure(const std::string& message, Kind kind) {
    return std::make_shared<SubscriptionResult>(std::weak_ptr<PropertyNotifierConnection>(),
                                                message, kind);
}

std::shared_ptr<ObjectResult> objectFailure(const std::string& message, Kind kind) {
    return std::make_shared<ObjectResult>(std::shared_ptr<UnifiedBusinessObject>(), message, kind);
}

// A name taken from a request, or the empty text when none remained.
const std::string& nameOrEmpty(const std::string* name) {
    static const std::string none;
    return name != nullptr ? *name : none;
}

// The first piece that starts at a business object found by GUID.
constexpr std::string_view kObjectStart = "UnifiedBusinessObject";

constexpr const char* kNoObjectReflectorMessage =
    "No Reflector for given UnifiedBusinessObject was found.";

std::string noServiceMessage(const std::string& service) {
    return "No Service called \"" + service + "\" was found.";
}

std::string noReflectorMessage(const std::string& step) {
    return "Cannot execute method or property \"" + step +
           "\", because the ReturnValue of the previous Method or Property has no Reflector (is "
           "not an UnifiedBusinessObject).";
}

// The quotation mark after the step name is missing on purpose: hosts match this text.
std::string noValueMessage(const std::string& step) {
    return "Method or Property \"" + step +
           "\n cannot be called, because the method that executed previously failed to return a "
           "valid ReturnValue.";
}

// Whether a step name starts with "get" or "set" in any letter case (ASCII letters only, as
// TovikCoreUtils::caseInsensitiveStringEquals compares). Reads the three bytes in place.
bool hasAccessorPrefix(const std::string& step) {
    // Guards the reads of step[0] to step[2] below. A step of exactly three letters such as "get"
    // passes and leaves an empty property name after the prefix is cut.
    if (step.size() < 3) {
        return false;
    }
    // Shifts only A to Z: 'S' is 83, and 83 - 65 + 97 gives 115, which is 's'. Other bytes come
    // back unchanged, whatever the locale.
    const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    const char first = lower(step[0]);
    return (first == 'g' || first == 's') && lower(step[1]) == 'e' && lower(step[2]) == 't';
}

// The name under which a step is looked up as a property: without a leading "get" or "set",
// otherwise the whole step name.
std::string propertyNameOfStep(const std::string& step) {
    return hasAccessorPrefix(step) ? step.substr(3) : step;
}

// The property a step names on `reflector`.
std::shared_ptr<Property> findPropertyOfStep(const Reflector& reflector, const std::string& step) {
    const Properties& properties = reflector.propertyTable();
    if (properties.size() == 0) {
        return {};  // a table without properties misses every name: no name to cut or look up
    }
    if (hasAccessorPrefix(step)) {
        return properties.getProperty(step.substr(3));
    }
    return properties.getProperty(step);
}

// Where a step's property and method come from: the entry `cache` remembers at the step's
// position while its lookups are current, else fresh lookups, which the first execution to reach
// an empty slot remembers there. `cache` may be nullptr.
class StepResolver {
public:
    StepResolver(const Reflector& reflector, const std::string& step, detail::StepCache* cache,
                 std::size_t index)
        : reflector_(reflector), step_(step) {
        if (cache == nullptr) {
            return;
        }
        remembered_ = cache->find(index);
        if (remembered_ == nullptr && cache->claim(index)) {
            // Both lookups are made before any plug-in code runs, then published.
            detail::StepCache::Entry entry;
            entry.properties = Properties::lookUp(reflector.Properties(), propertyNameOfStep(step));
            if (!entry.properties.property) {
                entry.methods = reflector.methodTable().lookUp(step);
            }
            remembered_ = &cache->fill(index, std::move(entry));
        }
    }

    // The step's property, or nullptr. A remembered one is kept alive by the cache (which the
    // running request holds) and takes no new handle; a fresh one is kept alive by `owner`.
    [[nodiscard]] Property* property(std::shared_ptr<Property>& owner) const {
        if (remembered_ != nullptr &&
            reflector_.propertyTable().isCurrent(remembered_->properties)) {
            return remembered_->properties.property.get();
        }
        owner = findPropertyOfStep(reflector_, step_);
        return owner.get();
    }

    // The first overload of the step's name that accepts the parameters, or nullptr; kept alive
    // as the property is.
    [[nodiscard]] Method* method(const std::shared_ptr<ParametersCollection>& parameters,
                                 std::shared_ptr<Method>& owner) const {
        const Methods& methods = reflector_.methodTable();
        if (remembered_ != nullptr && methods.isCurrent(remembered_->methods)) {
            return Methods::firstAccepting(remembered_->methods, parameters);
        }
        owner = methods.getMethod(step_, parameters);
        return owner.get();
    }

private:
    const Reflector& reflector_;
    const std::string& step_;
    const detail::StepCache::Entry* remembered_ = nullptr;
};

// The outcome of one step, kept on the stack while a request runs; only the request's final
// outcome is turned into a shared InterpreterResult.
struct StepOutcome {
    std::shared_ptr<ReturnValue> value;
    std::string errorMessage;
    bool success = false;
    Kind kind = Kind::None;
};

StepOutcome stepSucceeded(std::shared_ptr<ReturnValue> value) {
    return StepOutcome{std::move(value), std::string(), true, Kind::None};
}

StepOutcome stepFailed(std::string message, Kind kind) {
    return StepOutcome{nullptr, std::move(message), false, kind};
}

// Resolves one step on `reflector`: a property first (read without parameters, set when it
// accepts them), else the first method overload that accepts the parameters. `cache` (may be
// nullptr) and `index`, the step's position in the request's path, as for StepResolver.
StepOutcome runStep(const std::shared_ptr<Reflector>& reflector, const std::string& methodName,
                    const std::shared_ptr<ParametersCollection>& parameters,
                    detail::StepCache* cache = nullptr, std::size_t index = 0) {
    if (methodName.empty()) {
        return stepFailed("Method or Property is empty.", Kind::EmptyStep);
    }
    if (!reflector) {
        return stepFailed(noReflectorMessage(methodName), Kind::NoReflector);
    }

    const StepResolver resolver(*reflector, methodName, cache, index);
    std::shared_ptr<Property> propertyOwner;
    Property* const property = resolver.property(propertyOwner);
    if (property != nullptr) {
        if (!parameters || parameters->size() == 0) {
            return stepSucceeded(property->getValue());
        }
        if (property->acceptsSetParameters(parameters)) {
            return stepSucceeded(property->setValue(parameters));
        }
        return stepFailed("The parameters entered for Property \"" + methodName +
                              "\" are not valid.  Only one parameter can be accepted to set the "
                              "Property and the type must be \"" +
                              property->getType() + "\".",
                          Kind::PropertyParametersRejected);
    }

    const Methods& methods = reflector->methodTable();
    std::shared_ptr<Method> methodOwner;
    Method* const method = resolver.method(parameters, methodOwner);
    if (method != nullptr) {
        return stepSucceeded(method->invoke(parameters));
    }
    if (methods.getMethod(methodName)) {
        return stepFailed("The parameters entered for Method \"" + methodName +
                              "\" are not valid.  Either the type of one ore more parameters "
                              "entered are not correct, or the number of parameters entered is not "
                              "correct.",
                          Kind::MethodParametersRejected);
    }
    return stepFailed("No Method or Property named \"" + methodName + "\" was found.",
                      Kind::MemberNotFound);
}

}  // namespace

// Builds one reflector per service up front, and later requests reuse it. A null service map
// leaves an empty reflector map, so lookups fail with a message.
Interpreter::Interpreter(std::shared_ptr<ServiceMap> services)
    : reflectors_(std::make_shared<ReflectorMap>()) {
    if (!services) {
        return;
    }
    for (const auto& [name, service] : *services) {
        // A null service keeps its name with an empty reflector: getSupportedServiceNames still
        // lists it, while execute and subscribe report it as not found.
        std::shared_ptr<Reflector> reflector;
        if (service) {
            reflector = ReflectorFactory::GetReflector(service);
        }
        (*reflectors_)[name] = std::move(reflector);
    }
}

// The given map is shared with the caller, not copied, so entries changed there later are seen
// here. Null is replaced by an empty map.
Interpreter::Interpreter(std::shared_ptr<ReflectorMap> reflectors)
    : reflectors_(reflectors ? std::move(reflectors) : std::make_shared<ReflectorMap>()) {}

// Leaves the source without either map. The null checks on reflectors_ in the lookups exist for
// such an object, since both constructors above set that map.
Interpreter::Interpreter(Interpreter&& other) noexcept
    : reflectors_(std::move(other.reflectors_)),
      unifiedBusinessObjects_(std::move(other.unifiedBusinessObjects_)) {}

Interpreter& Interpreter::operator=(Interpreter&& other) noexcept {
    if (this != &other) {
        reflectors_ = std::move(other.reflectors_);
        unifiedBusinessObjects_ = std::move(other.unifiedBusinessObjects_);
    }
    return *this;
}

std::shared_ptr<Interpreter::ReturnValueResult> Interpreter::execute(
    std::shared_ptr<Request> request) {
    if (!request) {
        // No request is an exhausted one: it names no service.
        return valueFailure(noServiceMessage(""), Kind::ServiceNotFound);
    }
    // The names are read in place: each stays valid in the request while the request runs.
    const std::string& first = nameOrEmpty(request->takeNextName());
    std::shared_ptr<Reflector> reflector;
    if (first == kObjectStart) {
        auto lookup = findUnifiedBusinessObjectByGuid(request->parametersOf(first));
        if (!lookup->isSuccess()) {
            return valueFailure(lookup->getErrorMessage(), lookup->getErrorKind());
        }
        reflector = findScriptableRefectorByUnifiedBusinessObject(lookup->getResult());
        if (!reflector) {
            return valueFailure(kNoObjectReflectorMessage, Kind::ObjectReflectorMissing);
        }
    } else {
        reflector = findScriptableRefectorForServiceName(first);
        if (!reflector) {
            return valueFailure(noServiceMessage(first), Kind::ServiceNotFound);
        }
    }
    return runSteps(std::move(reflector), *request);
}

std::shared_ptr<Interpreter::ReturnValueResult> Interpreter::executeAt(
    std::shared_ptr<Reflector> start, std::shared_ptr<Request> request) {
    if (!start) {
        return valueFailure(kNoObjectReflectorMessage, Kind::ObjectReflectorMissing);
    }
    if (!request) {
        return valueFailure("Method or Property is empty.", Kind::EmptyStep);
    }
    return runSteps(std::move(start), *request);
}

std::shared_ptr<Interpreter::ReturnValueResult> Interpreter::executeAt(
    std::shared_ptr<UnifiedBusinessObject> start, std::shared_ptr<Request> request) {
    return executeAt(findScriptableRefectorByUnifiedBusinessObject(std::move(start)),
                     std::move(request));
}

std::shared_ptr<Interpreter::ReturnValueResult> Interpreter::runSteps(
    std::shared_ptr<Reflector> reflector, Request& request) {
    detail::StepCache* const cache = request.stepCache();
    const std::string* step = &nameOrEmpty(request.takeNextName());
    for (;;) {
        // The step's position in the path (an empty name fails before it is used).
        const std::size_t index = request.takenCount() - 1;
        StepOutcome outcome = runStep(reflector, *step, request.parametersOf(*step), cache, index);
        if (!outcome.success) {
            return valueFailure(outcome.errorMessage, outcome.kind);
        }
        const std::string& next = nameOrEmpty(request.takeNextName());
        if (next.empty()) {
            return makeValueResult(std::move(outcome.value));
        }
        step = &next;
        if (!outcome.value) {
            return valueFailure(noValueMessage(*step), Kind::NoValue);
        }
        reflector = outcome.value->getReflector();
    }
}

std::vector<std::string> Interpreter::getSupportedServiceNames() {
    std::vector<std::string> names;
    if (!reflectors_) {
        return names;
    }
    // Names come in the map's own iteration order.
    names.reserve(reflectors_->size());
    for (const auto& entry : *reflectors_) {
        names.push_back(entry.first);
    }
    return names;
}

// Replaces the whole map used for GUID lookups. Until one is set, or after passing null, such
// requests fail with a message instead of finding nothing.
void Interpreter::setUnifiedBusinessObjectMap(std::shared_ptr<UnifiedBusinessObjectMap> objects) {
    unifiedBusinessObjects_ = std::move(objects);
}

std::shared_ptr<Interpreter::SubscriptionResult> Interpreter::subscribe(
    std::shared_ptr<Subscription> subscription) {
    if (!subscription) {
        return subscriptionFailure(noServiceMessage(""), Kind::ServiceNotFound);
    }
    const std::string service = subscription->getNextMethod();
    std::shared_ptr<Reflector> reflector = findScriptableRefectorForServiceName(service);
    if (!reflector) {
        return subscriptionFailure(noServiceMessage(service), Kind::ServiceNotFound);
    }
    return subscribeSteps(std::move(reflector), std::move(subscription));
}

std::shared_ptr<Interpreter::SubscriptionResult> Interpreter::subscribeAt(
    std::shared_ptr<Reflector> start, std::shared_ptr<Subscription> subscription) {
    if (!start) {
        return subscriptionFailure(kNoObjectReflectorMessage, Kind::ObjectReflectorMissing);
    }
    if (!subscription) {
        return subscriptionFailure(
            "Cannot attempt to subscribe to a Shared Pointer to a Null Property.",
            Kind::NullProperty);
    }
    return subscribeSteps(std::move(start), std::move(subscription));
}

std::shared_ptr<Interpreter::SubscriptionResult> Interpreter::subscribeAt(
    std::shared_ptr<UnifiedBusinessObject> start, std::shared_ptr<Subscription> subscription) {
    return subscribeAt(findScriptableRefectorByUnifiedBusinessObject(std::move(start)),
                       std::move(subscription));
}

std::shared_ptr<Interpreter::SubscriptionResult> Interpreter::subscribeSteps(
    std::shared_ptr<Reflector> reflector, std::shared_ptr<Subscription> subscription) {
    const std::string lastMethod = subscription->getLastMethod();
    std::string step = subscription->getNextMethod();
    for (;;) {
        if (step == lastMethod) {
            if (!reflector) {
                return subscriptionFailure(noReflectorMessage(step), Kind::NoReflector);
            }
            std::shared_ptr<Property> property = findPropertyOfStep(*reflector, step);
            if (!property) {
                return subscriptionFailure("Cannot subscribe Property \"" + step +
                                               "\" because this property could not be found by "
                                               "Reflection.",
                                           Kind::PropertyNotFound);
            }
            return subscribeToPropertyUsingCorrectCallback(std::move(subscription),
                                                           std::move(property));
        }

        auto result = executeMethod(std::move(reflector), step,
                                    subscription->getParameterCollectionByMethod(step));
        if (!result->isSuccess()) {
            return subscriptionFailure(result->getErrorMessage(), result->getErrorKind());
        }
        const std::shared_ptr<ReturnValue> value = result->getResult();
        if (!value) {
            return subscriptionFailure(noValueMessage(step), Kind::NoValue);
        }
        reflector = value->getReflector();
        step = subscription->getNextMethod();
    }
}

std::shared_ptr<ReflectionCallback> Interpreter::createReflectionCallback(std::string name) {
    return ReflectionCallbackFactory::GetReflectionCallback(std::move(name));
}

std::shared_ptr<Interpreter::ReturnValueResult> Interpreter::executeMethod(
    std::shared_ptr<Reflector> reflector, std::string methodName,
    std::shared_ptr<ParametersCollection> parameters) {
    StepOutcome outcome = runStep(reflector, methodName, parameters);
    if (!outcome.success) {
        return valueFailure(outcome.errorMessage, outcome.kind);
    }
    return makeValueResult(std::move(outcome.value));
}

// Null covers an interpreter without a map, an unknown name and a name stored with an empty
// reflector; callers report all three as a missing service.
std::shared_ptr<Reflector> Interpreter::findScriptableRefectorForServiceName(
    const std::string& serviceName) {
    if (!reflectors_) {
        return nullptr;
    }
    auto found = reflectors_->find(serviceName);
    if (found == reflectors_->end()) {
        return nullptr;
    }
    return found->second;
}

std::shared_ptr<Reflector> Interpreter::findScriptableRefectorByUnifiedBusinessObject(
    std::shared_ptr<UnifiedBusinessObject> object) {
    if (!object) {
        return nullptr;
    }
    return ReflectorFactory::GetReflector(std::move(object));
}

std::shared_ptr<InterpreterResult<std::shared_ptr<UnifiedBusinessObject>>>
Interpreter::findUnifiedBusinessObjectByGuid(std::shared_ptr<ParametersCollection> parameters) {
    if (!parameters) {
        return objectFailure("No parameters found for method 'UnifiedBusinessObject'",
                             Kind::GuidParametersMissing);
    }
    if (parameters->size() != 1) {
        return objectFailure(
            "Insufficient number of parameters found for method 'UnifiedBusinessObject' passed",
            Kind::GuidParameterCount);
    }
    const std::shared_ptr<FormalParameter> parameter = parameters->at(0);
    const auto* guidParameter = dynamic_cast<ActualParameter<std::string>*>(parameter.get());
    if (guidParameter == nullptr) {
        return objectFailure("No GUID parameter found for UnifiedBusinessObject",
                             Kind::GuidParameterNotText);
    }
    const std::string guid = guidParameter->getParameterValue();
    if (!unifiedBusinessObjects_) {
        return objectFailure("Map of UnifiedBusinessObjects is not initialized",
                             Kind::ObjectMapMissing);
    }
    auto found = unifiedBusinessObjects_->find(guid);
    if (found == unifiedBusinessObjects_->end()) {
        return objectFailure("No UnifiedBusinessObject found for GUID:" + guid,
                             Kind::ObjectNotFound);
    }
    return std::make_shared<ObjectResult>(found->second);
}

std::shared_ptr<Interpreter::SubscriptionResult>
Interpreter::subscribeToPropertyUsingCorrectCallback(std::shared_ptr<Subscription> subscription,
                                                     std::shared_ptr<Property> property) {
    if (!property) {
        return subscriptionFailure(
            "Cannot attempt to subscribe to a Shared Pointer to a Null Property.",
            Kind::NullProperty);
    }

    Subscription::ValueGetter getter = [property]() { return property->getValue(); };
    const std::string identifier = subscription->getFriendlyIdentifier();

    if (auto* nonList = dynamic_cast<NonListProperty*>(property.get())) {
        auto callback = subscription->getNonListPropertyCallback();
        std::function<void()> onChange = [callback, identifier, getter]() {
            callback(identifier, getter);
        };
        return std::make_shared<SubscriptionResult>(nonList->subscribe(std::move(onChange)));
    }
    if (auto* mutableList = dynamic_cast<MutableListProperty*>(property.get())) {
        auto callback = subscription->getMutableObjectListPropertyCallback();
        std::function<void(bool, int, int, int)> onChange =
            [callback, identifier, getter](bool changed, int first, int second, int third) {
                callback(identifier, getter, changed, first, second, third);
            };
        return std::make_shared<SubscriptionResult>(mutableList->subscribe(std::move(onChange)));
    }
    if (auto* list = dynamic_cast<ListProperty*>(property.get())) {
        auto callback = subscription->getBasicListPropertyCallback();
        std::function<void(bool, int, int)> onChange = [callback, identifier, getter](
                                                           bool changed, int first, int second) {
            callback(identifier, getter, changed, first, second);
        };
        return std::make_shared<SubscriptionResult>(list->subscribe(std::move(onChange)));
    }
    return subscriptionFailure(
        "The type of Property that we attempted to subscribe to is not a NonListProperty or "
        "ListProperty so subscription is not possible.",
        Kind::PropertyNotSubscribable);
}

}  // namespace PlexaUnified
