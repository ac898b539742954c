/// @file
/// Interpreter: runs textual requests against services and business objects through reflection.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "interpreter/InterpreterResult.h"

namespace PlexaUnified {

class ParametersCollection;
class Property;
class PropertyNotifierConnection;
class ReflectionCallback;
class Reflector;
class Request;
class ReturnValue;
class Subscription;
class UnifiedBusinessObject;
class UnifiedService;

/// Drives services by text. `execute` takes a Request, finds where it starts (a service by name,
/// or with the first piece "UnifiedBusinessObject" a business object by the GUID attached to that
/// name) and applies the remaining pieces one after the other, each to the object the previous
/// step returned, through that object's reflector:
///
/// ```
///  Interpreter interpreter(services);
///  auto request = std::make_shared<Request>("Calls/getActiveCall/Duration");
///  auto result = interpreter.execute(request);
///  if (result->isSuccess()) render(result->getResult()); else show(result->getErrorMessage());
/// ```
///
/// A step is resolved as a property first (a leading "get" or "set", in any letter case, is not
/// part of the property name; whether the property is read or set depends only on whether
/// parameters are attached), then as a method whose overload accepts the attached parameters.
/// Every other name comparison is byte for byte.
///
/// Failures the interpreter detects come back as a result with a fixed message and an error kind
/// (InterpreterErrorKind) for hosts to branch on; it never throws or logs on its own account.
/// Exceptions thrown by plug-in code (reflectors, methods, properties, reflector factories) pass
/// through unchanged and leave the request partly consumed.
///
/// Not thread-safe: it has no lock and starts no thread. Everything, plug-in code included, runs
/// on the calling thread, which must meet whatever the plug-ins demand (e.g. the dispatcher thread
/// for changes). Copies share both maps; the shared maps must not change while a call runs.
class PLEXA_EXPORT Interpreter {
public:
    /// The reflectors, services and business objects by name; the results of execute and subscribe.
    ///@{
    using ReflectorMap = std::map<std::string, std::shared_ptr<Reflector>>;
    using ServiceMap = std::map<std::string, std::shared_ptr<UnifiedService>>;
    using UnifiedBusinessObjectMap = std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>;
    using ReturnValueResult = InterpreterResult<std::shared_ptr<ReturnValue>>;
    using SubscriptionResult = InterpreterResult<std::weak_ptr<PropertyNotifierConnection>>;
    ///@}

    /// Looks up the reflector of every service once, by its interface name, and keeps them under
    /// the service names (an empty handle where none is registered). The services map is not
    /// kept: services added to it later are not seen.
    explicit Interpreter(std::shared_ptr<ServiceMap> services);

    /// Shares the caller's map: entries added to it later are seen. An empty handle behaves as an
    /// empty map.
    explicit Interpreter(std::shared_ptr<ReflectorMap> reflectors);

    /// Copies share both maps; moving leaves the source with empty handles.
    ///@{
    Interpreter(const Interpreter&) = default;
    Interpreter& operator=(const Interpreter&) = default;
    Interpreter(Interpreter&& other) noexcept;
    Interpreter& operator=(Interpreter&& other) noexcept;
    ~Interpreter() = default;
    ///@}

    /// Runs the request, consuming its names. Gives the last step's value on success (possibly an
    /// empty handle), or the message of the first failure; the steps after a failure do not run.
    [[nodiscard]] std::shared_ptr<ReturnValueResult> execute(std::shared_ptr<Request> request);

    /// The service names known to the interpreter in ascending byte order, including those
    /// without a reflector (which cannot be executed).
    std::vector<std::string> getSupportedServiceNames();

    /// Sets the map in which "UnifiedBusinessObject" requests find objects by GUID; shared with
    /// the host, so objects added later are found.
    void setUnifiedBusinessObjectMap(std::shared_ptr<UnifiedBusinessObjectMap> objects);

    /// Walks the subscription's path like `execute` up to its last piece, which must name a
    /// property of the object reached, and connects the subscription's callback for that kind of
    /// property to the property's change signal. The first piece is always a service name.
    /// Gives the connection handle (disconnect through it) or the message of the failure. The
    /// connection keeps the property alive until it is disconnected or its notifier goes away.
    /// Notifications run on the thread that fires the property's notifier.
    [[nodiscard]] std::shared_ptr<SubscriptionResult> subscribe(
        std::shared_ptr<Subscription> subscription);

    /// Runs the request from an object the host already holds instead of a start named by text:
    /// every piece of the request's path is a step, the first applied to `start` (the reflector of
    /// a service or business object). Steps, results, messages and kinds are those of `execute`;
    /// an empty `start` fails with "No Reflector for given UnifiedBusinessObject was found."
    /// (ObjectReflectorMissing), an empty request with "Method or Property is empty." (EmptyStep).
    [[nodiscard]] std::shared_ptr<ReturnValueResult> executeAt(std::shared_ptr<Reflector> start,
                                                               std::shared_ptr<Request> request);

    /// As above, starting at the reflector ReflectorFactory::GetReflector finds for `start`.
    [[nodiscard]] std::shared_ptr<ReturnValueResult> executeAt(
        std::shared_ptr<UnifiedBusinessObject> start, std::shared_ptr<Request> request);

    /// Subscribes from an object the host already holds: every piece of the subscription's path
    /// is a step from `start`, the last naming the property to watch ("displayName" alone watches
    /// a property of `start` itself). Otherwise as `subscribe`; an empty `start` fails with
    /// ObjectReflectorMissing, an empty subscription with NullProperty.
    [[nodiscard]] std::shared_ptr<SubscriptionResult> subscribeAt(
        std::shared_ptr<Reflector> start, std::shared_ptr<Subscription> subscription);

    /// As above, starting at the reflector ReflectorFactory::GetReflector finds for `start`.
    [[nodiscard]] std::shared_ptr<SubscriptionResult> subscribeAt(
        std::shared_ptr<UnifiedBusinessObject> start, std::shared_ptr<Subscription> subscription);

    /// The callback object registered under exactly `name` with ReflectionCallbackFactory, or an
    /// empty handle.
    std::shared_ptr<ReflectionCallback> createReflectionCallback(std::string name);

private:
    [[nodiscard]] std::shared_ptr<ReturnValueResult> runSteps(std::shared_ptr<Reflector> reflector,
                                                              Request& request);
    [[nodiscard]] std::shared_ptr<SubscriptionResult> subscribeSteps(
        std::shared_ptr<Reflector> reflector, std::shared_ptr<Subscription> subscription);
    [[nodiscard]] std::shared_ptr<ReturnValueResult> executeMethod(
        std::shared_ptr<Reflector> reflector, std::string methodName,
        std::shared_ptr<ParametersCollection> parameters);
    std::shared_ptr<Reflector> findScriptableRefectorForServiceName(const std::string& serviceName);
    std::shared_ptr<Reflector> findScriptableRefectorByUnifiedBusinessObject(
        std::shared_ptr<UnifiedBusinessObject> object);
    [[nodiscard]] std::shared_ptr<InterpreterResult<std::shared_ptr<UnifiedBusinessObject>>>
    findUnifiedBusinessObjectByGuid(std::shared_ptr<ParametersCollection> parameters);
    [[nodiscard]] std::shared_ptr<SubscriptionResult> subscribeToPropertyUsingCorrectCallback(
        std::shared_ptr<Subscription> subscription, std::shared_ptr<Property> property);

    std::shared_ptr<ReflectorMap> reflectors_;
    std::shared_ptr<UnifiedBusinessObjectMap> unifiedBusinessObjects_;
};

}  // namespace PlexaUnified
