/// @file
/// What every host needs of the framework: services, remembered objects, typed outcomes.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "host/HostOutcome.h"
#include "host/ObjectLifetimePolicy.h"
#include "host/RememberedObjects.h"
#include "host/ServiceLookup.h"

namespace PlexaUnified {

class FormalParameter;
class PropertyNotifierConnection;
class Reflector;
class Request;
class ReturnValue;
class Subscription;
class UnifiedBusinessObject;

/// The session of one host (the shell, the D-Bus bridge) with the framework: it looks services up
/// with their load state, remembers the objects the host hands out by GUID under a bounded
/// lifetime policy, and runs requests and subscriptions from an object the host holds, turning
/// every outcome into a HostOutcome whose kind the host branches on. Unlike the interpreter, the
/// session catches what plug-in code throws: that is the outcome PluginThrew, with the exception
/// described as text.
///
/// ```
///  HostSession session;
///  auto contacts = session.lookUpService("ContactService");
///  if (!contacts.ok()) fail(contacts.kind);
///  auto outcome = session.call(contacts.reflector, std::make_shared<Request>("getContacts"));
///  auto text = session.render(outcome.value);   // ValueNotRepresentable for a NUL in the text
/// ```
///
/// Thread-safety: the remembered objects are thread-safe. lookUpService, call, subscribe and
/// render run plug-in code on the calling thread, which must meet what the plug-ins demand (the
/// services dispatcher thread for changes); a session may be used from several threads when each
/// call meets that.
class PLEXA_EXPORT HostSession {
public:
    /// The outcome of call(): the request's return value, or empty on failure.
    using ValueOutcome = HostOutcome<std::shared_ptr<ReturnValue>>;
    /// The outcome of subscribe(): the connection of the subscription, or empty on failure.
    using SubscriptionOutcome = HostOutcome<std::weak_ptr<PropertyNotifierConnection>>;

    /// A session whose remembered objects follow `policy`; loads no plug-in library itself.
    explicit HostSession(ObjectLifetimePolicy policy = {});
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;
    ~HostSession();

    /// The service `name` (with or without "class "), through ServiceFactory::getService (which
    /// may load its plug-in library), with its reflector and its library's load state; see
    /// ServiceLookup. Exceptions from plug-in code give PluginThrew in `kind`.
    [[nodiscard]] ServiceLookup lookUpService(const std::string& name);

    /// The service names every library manifest lists, without "class ", in manifest order.
    [[nodiscard]] std::vector<std::string> listedServiceNames();

    /// The objects this session remembers.
    [[nodiscard]] RememberedObjects& objects() noexcept { return objects_; }

    /// Runs `request` from `start` (Interpreter::executeAt): its value, or the interpreter's kind
    /// and unchanged message, or PluginThrew with the exception's description.
    [[nodiscard]] ValueOutcome call(std::shared_ptr<Reflector> start,
                                    std::shared_ptr<Request> request);
    /// As above from a business object (its registered reflector).
    [[nodiscard]] ValueOutcome call(std::shared_ptr<UnifiedBusinessObject> start,
                                    std::shared_ptr<Request> request);

    /// Subscribes from `start` (Interpreter::subscribeAt), with the same outcome kinds.
    ///@{
    [[nodiscard]] SubscriptionOutcome subscribe(std::shared_ptr<Reflector> start,
                                                std::shared_ptr<Subscription> subscription);
    [[nodiscard]] SubscriptionOutcome subscribe(std::shared_ptr<UnifiedBusinessObject> start,
                                                std::shared_ptr<Subscription> subscription);
    ///@}

    /// The value as text (TypeCatalogue::renderValue). PluginThrew when rendering throws;
    /// ValueNotRepresentable when the text holds a NUL byte (which a host would cut silently).
    [[nodiscard]] HostOutcome<std::string> render(std::shared_ptr<ReturnValue> value);

    /// The parameter of type `type` named `name` made from `text` (TypeCatalogue::makeParameter),
    /// with the remembered objects as the "object" map; ParametersRejected when none results.
    [[nodiscard]] HostOutcome<std::shared_ptr<FormalParameter>> makeParameter(
        const std::string& type, const std::string& name, const std::string& text);

    /// The text of a caught exception, for PluginThrew messages, as ExceptionDescriber gives it:
    /// what() of a std::exception, the message of a framework exception, "unknown exception"
    /// otherwise, "no exception" for an empty handle. Never throws.
    [[nodiscard]] static std::string describe(std::exception_ptr exception) noexcept;

private:
    RememberedObjects objects_;
};

}  // namespace PlexaUnified
