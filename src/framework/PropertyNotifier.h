/// @file
/// The change signal of one property of a business object or service.
#pragma once

#include <functional>
#include <memory>

#include "foundation/Export.h"
#include "framework/PropertyNotifierConnection.h"

namespace PlexaUnified {

/// A subscriber connects a callback and receives a weak connection handle; the owner fires the
/// notifier when the property changes and every connected callback runs, in connecting order.
/// The notifier never keeps a subscriber alive and the subscriber never keeps the connection
/// alive: when the notifier goes, every handle it gave expires.
///
/// ```
///  std::weak_ptr<PropertyNotifierConnection> handle = notifier->connect([] { refresh(); });
///  ...
///  if (auto connection = handle.lock()) connection->disconnect();
/// ```
///
/// Not thread-safe: used on one thread at a time (in the framework, the dispatcher thread).
class PLEXA_EXPORT PropertyNotifier {
public:
    PropertyNotifier() = default;
    /// Copyable.
    ///@{
    PropertyNotifier(const PropertyNotifier&) = default;
    PropertyNotifier& operator=(const PropertyNotifier&) = default;
    ///@}

    /// Connects `callback`; it runs on every later firing until disconnected.
    virtual std::weak_ptr<PropertyNotifierConnection> connect(std::function<void()> callback) = 0;

    virtual ~PropertyNotifier();
};

}  // namespace PlexaUnified
