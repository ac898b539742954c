/// @file
/// The connection a PropertyNotifierImpl makes for each callback.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Export.h"
#include "framework/PropertyNotifierConnection.h"

namespace PlexaUnified {

/// A callback of type `Fxn` and a weak reference to the connection list of the notifier of
/// type `Notifier` it belongs to. The list holds the only strong references to its
/// connections, so a connection lives while it is connected (or while someone has locked its
/// handle). connect() and disconnect() need the connection to be owned by a std::shared_ptr
/// (they throw std::bad_weak_ptr otherwise); PropertyNotifierImpl::connect makes it so.
/// Copies take the callback, the list reference and the flag, never the self reference.
/// Not thread-safe: used on the thread that uses its notifier.
template <typename Fxn, typename Notifier>
class PLEXA_EXPORT PropertyNotifierConnectionImpl
    : public PropertyNotifierConnection,
      public std::enable_shared_from_this<PropertyNotifierConnectionImpl<Fxn, Notifier>> {
public:
    /// The shared connection list of one notifier.
    using List = std::vector<std::shared_ptr<PropertyNotifierConnectionImpl>>;

    /// Keeps the callback and a weak reference to `list`; not yet connected.
    PropertyNotifierConnectionImpl(Fxn callback, std::shared_ptr<List> list)
        : callback_(std::move(callback)), list_(list) {}

    /// Copyable.
    ///@{
    PropertyNotifierConnectionImpl(const PropertyNotifierConnectionImpl&) = default;
    PropertyNotifierConnectionImpl& operator=(const PropertyNotifierConnectionImpl&) = default;
    ~PropertyNotifierConnectionImpl() override = default;
    ///@}

    /// Appends this connection to its list and marks it connected; nothing if the list is gone.
    void connect() {
        auto self = this->shared_from_this();
        if (auto list = list_.lock()) {
            list->push_back(std::move(self));
            connected_ = true;
        }
    }

    /// Removes the first list entry that is this connection, keeping the order of the others,
    /// and marks it disconnected (also when the list is gone).
    void disconnect() override {
        auto self = this->shared_from_this();  // keeps this alive while the list lets go of it
        if (auto list = list_.lock(); list && !list->empty()) {
            auto it = std::find(list->begin(), list->end(), self);
            if (it != list->end())
                list->erase(it);
        }
        connected_ = false;
    }

    bool connected() const override { return connected_; }

    /// A copy of the callback.
    Fxn getFxn() const { return callback_; }

private:
    Fxn callback_;
    std::weak_ptr<List> list_;
    bool connected_ = false;
};

}  // namespace PlexaUnified
