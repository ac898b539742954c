// PropertyNotifierImpl: the framework's property notifier.
#include "framework/PropertyNotifierImpl.h"

#include <utility>

namespace PlexaUnified {

// Connections sit in a list held through a shared pointer, which connect() appends to and fire()
// copies before running callbacks.
template class PropertyNotifierConnectionImpl<std::function<void()>, PropertyNotifierImpl>;

PropertyNotifierImpl::PropertyNotifierImpl() : connections_(std::make_shared<ConnectionList>()) {}

PropertyNotifierImpl::PropertyNotifierImpl(const PropertyNotifierImpl& other)
    : PropertyNotifier(other),
      std::enable_shared_from_this<PropertyNotifierImpl>(other),
      connections_(other.connections_) {}

// Connections made on the old list are not carried over; they stay reachable only through other
// notifiers sharing that list.
PropertyNotifierImpl& PropertyNotifierImpl::operator=(const PropertyNotifierImpl& other) {
    connections_ = other.connections_;
    return *this;
}

PropertyNotifierImpl::~PropertyNotifierImpl() = default;

std::weak_ptr<PropertyNotifierConnection> PropertyNotifierImpl::connect(
    std::function<void()> callback) {
    auto connection = std::make_shared<Connection>(std::move(callback), connections_);
    connection->connect();
    return connection;
}

void PropertyNotifierImpl::fire() {
    // The copied strong references keep the loop valid when a callback disconnects itself. If A
    // disconnects B, B is still in the snapshot, but connected() is false and it is skipped.
    const ConnectionList snapshot = *connections_;
    for (const auto& connection : snapshot) {
        if (connection->connected())
            connection->getFxn()();
    }
}

bool PropertyNotifierImpl::isEmpty() const {
    return connections_->empty();
}

}  // namespace PlexaUnified
