/// @file
/// The framework's property notifier.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/Export.h"
#include "framework/PropertyNotifier.h"
#include "framework/PropertyNotifierConnectionImpl.h"

namespace PlexaUnified {

class PLEXA_EXPORT PropertyNotifierImpl;

/// A PropertyNotifier holding its connections in a shared list. Copies share that list, so
/// firing a copy or the original runs the same callbacks.
///
/// fire() works on a snapshot of the list: a callback may connect or disconnect during a
/// firing. A connection disconnected earlier in the same firing is skipped; one connected
/// during a firing first runs on the next firing. A callback's exception (an empty callback
/// throws std::bad_function_call) ends the firing and leaves fire().
///
/// Not thread-safe: used on one thread at a time (in the framework, the dispatcher thread).
class PLEXA_EXPORT PropertyNotifierImpl
    : public virtual PropertyNotifier,
      public std::enable_shared_from_this<PropertyNotifierImpl> {
public:
    /// The connection type of this notifier and the list that holds its connections.
    ///@{
    using Connection = PropertyNotifierConnectionImpl<std::function<void()>, PropertyNotifierImpl>;
    using ConnectionList = Connection::List;
    ///@}

    /// An empty connection list.
    PropertyNotifierImpl();
    /// The copy shares the source's connection list.
    ///@{
    PropertyNotifierImpl(const PropertyNotifierImpl& other);
    PropertyNotifierImpl& operator=(const PropertyNotifierImpl& other);
    ~PropertyNotifierImpl() override;
    ///@}

    /// Makes a connection for `callback`, connects it and returns a weak handle to it.
    std::weak_ptr<PropertyNotifierConnection> connect(std::function<void()> callback) override;

    /// Runs the callbacks connected when the firing starts, in connecting order.
    void fire();

    /// True when no connection is connected.
    bool isEmpty() const;

private:
    std::shared_ptr<ConnectionList> connections_;
};

/// Instantiated once, in the framework library.
extern template class PropertyNotifierConnectionImpl<std::function<void()>, PropertyNotifierImpl>;

}  // namespace PlexaUnified
