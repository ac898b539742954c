/// @file
/// The subscriber's side of a property notifier connection.
#pragma once

#include "foundation/Export.h"

namespace PlexaUnified {

/// One callback connected to a PropertyNotifier. Subscribers hold it through the
/// std::weak_ptr that PropertyNotifier::connect returns; an expired handle means the notifier
/// is gone or the connection was disconnected.
/// Not thread-safe: used on the thread that uses its notifier.
class PLEXA_EXPORT PropertyNotifierConnection {
public:
    PropertyNotifierConnection() = default;
    /// Copyable.
    ///@{
    PropertyNotifierConnection(const PropertyNotifierConnection&) = default;
    PropertyNotifierConnection& operator=(const PropertyNotifierConnection&) = default;
    ///@}

    /// Removes the connection from its notifier; its callback does not run again, also not
    /// later in a firing that is under way.
    virtual void disconnect() = 0;

    /// True while the connection is connected to its notifier.
    virtual bool connected() const = 0;

    virtual ~PropertyNotifierConnection();
};

}  // namespace PlexaUnified
