/// @file
/// Subscription: a request whose last piece names a property to watch, with the host's callbacks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "interpreter/Request.h"

namespace PlexaUnified {

class ReturnValue;

/// Describes a property change subscription for Interpreter::subscribe: the path (same syntax as
/// Request; its last piece names the property), the host's label for it (the friendly identifier)
/// and one callback per property kind. Every callback receives the identifier and a getter that
/// returns the property's current value; the list callbacks also receive the list property's
/// change arguments unchanged.
///
/// ```
///  auto subscription = std::make_shared<Subscription>("Calls/Muted", "mute-indicator");
///  subscription->setNonListPropertyCallback(
///      [](std::string id, Subscription::ValueGetter current) { show(id, current()); });
///  auto result = interpreter.subscribe(subscription);
///  ...
///  if (auto connection = result->getResult().lock()) connection->disconnect();
/// ```
///
/// The callbacks and the identifier are copied when the subscription is made; changing this
/// object afterwards does not reach connections already made. The object-list callback is kept
/// and handed back, but subscribing never calls it.
/// Not thread-safe, like Request.
class PLEXA_EXPORT Subscription : public Request {
public:
    /// Returns the property's current value.
    using ValueGetter = std::function<std::shared_ptr<ReturnValue>()>;
    /// Called with the identifier and the value getter when a non-list property changes.
    using NonListPropertyCallback = std::function<void(std::string, ValueGetter)>;
    /// Called with the identifier, the value getter and the list property's change arguments when a
    /// list property changes.
    using ListPropertyCallback = std::function<void(std::string, ValueGetter, bool, int, int)>;
    /// The same for a mutable object list, with its change arguments.
    using MutableListPropertyCallback =
        std::function<void(std::string, ValueGetter, bool, int, int, int)>;

    /// All four callbacks empty.
    Subscription(std::string executionPath, std::string friendlyIdentifier);

    /// With the four callbacks given.
    Subscription(std::string executionPath, std::string friendlyIdentifier,
                 NonListPropertyCallback nonListPropertyCallback,
                 ListPropertyCallback basicListPropertyCallback,
                 ListPropertyCallback objectListPropertyCallback,
                 MutableListPropertyCallback mutableObjectListPropertyCallback);

    /// Copyable and movable.
    ///@{
    Subscription(const Subscription&) = default;
    Subscription(Subscription&&) = default;
    Subscription& operator=(const Subscription&) = default;
    Subscription& operator=(Subscription&&) = default;
    ~Subscription() = default;
    ///@}

    /// The host's label for the subscription.
    std::string getFriendlyIdentifier();

    /// Copies of the callbacks (empty if none was set).
    ///@{
    NonListPropertyCallback getNonListPropertyCallback();
    ListPropertyCallback getBasicListPropertyCallback();
    ListPropertyCallback getObjectListPropertyCallback();
    MutableListPropertyCallback getMutableObjectListPropertyCallback();
    ///@}

    /// Replace a callback.
    ///@{
    void setNonListPropertyCallback(NonListPropertyCallback callback);
    void setBasicListPropertyCallback(ListPropertyCallback callback);
    void setObjectListPropertyCallback(ListPropertyCallback callback);
    void setMutableObjectListPropertyCallback(MutableListPropertyCallback callback);
    ///@}

private:
    std::string friendlyIdentifier_;
    NonListPropertyCallback nonListPropertyCallback_;
    ListPropertyCallback basicListPropertyCallback_;
    ListPropertyCallback objectListPropertyCallback_;
    MutableListPropertyCallback mutableObjectListPropertyCallback_;
};

}  // namespace PlexaUnified
