/// @file
/// The client's notification that work is waiting on the services dispatcher.
#pragma once

#include "foundation/Export.h"

namespace PlexaUnified {

/// Implemented by the client. Once installed with ServicesDispatcher::setDispatcherCallback,
/// onTaskQueued() is called after every enqueue, on the enqueuing thread, with no dispatcher
/// lock held. A typical implementation posts a message to the client's dispatcher thread,
/// which then pumps. It must not block for long: it runs inside every enqueue.
/// Thread-safe implementations required: any thread may enqueue.
class PLEXA_EXPORT ServicesDispatcherCallback {
public:
    ServicesDispatcherCallback() = default;
    /// Copyable.
    ///@{
    ServicesDispatcherCallback(const ServicesDispatcherCallback&) = default;
    ServicesDispatcherCallback& operator=(const ServicesDispatcherCallback&) = default;
    virtual ~ServicesDispatcherCallback();
    ///@}

    /// A task has just been queued.
    virtual void onTaskQueued() = 0;
};

}  // namespace PlexaUnified
