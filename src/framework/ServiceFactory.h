/// @file
/// The process-wide entry point of the framework for the client.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "foundation/Mutex.h"

namespace PlexaUnified {

class ServicesDispatcherCallback;
class UnifiedService;

/// The client's view of the framework: services by name or id, and the services dispatcher's
/// pump, wait, thread and callback operations. One instance per process, from getInstance()
/// or from the exported function GetFactory. The first call that needs the framework builds
/// the unified factory, reads the manifests and makes the calling thread the dispatcher thread
/// (until resetDispatcherThread is called from the pumping thread).
///
/// ```
///  auto factory = PlexaUnified::ServiceFactory::getInstance();
///  factory->resetDispatcherThread();            // on the thread that will pump
///  auto contacts = factory->getService("ContactService");
///  factory->pumpAllDispatcherTasks();
/// ```
///
/// Thread-safety: getInstance is thread-safe. The first forwarded call must be made before
/// other threads use the instance; the forwarded dispatcher operations keep the dispatcher's
/// thread rules (pumping belongs on the dispatcher thread).
class PLEXA_EXPORT ServiceFactory {
public:
    /// By manifest name, with or without the "class " prefix; empty when nothing provides it.
    virtual std::shared_ptr<UnifiedService> getService(const std::string& name) = 0;
    /// By id; empty when nothing provides it.
    virtual std::shared_ptr<UnifiedService> getService(unsigned int id) = 0;
    /// Dispatcher thread only: runs queued services tasks until the queue is empty.
    virtual void pumpAllDispatcherTasks() = 0;
    /// Dispatcher thread only: runs at most one queued services task.
    virtual void pumpNextDispatcherTask() = 0;
    /// Returns when a services task is queued or the time is up (negative: at once).
    virtual void waitForDispatcherTask(long milliseconds) = 0;
    /// Returns when a services task is queued.
    virtual void waitForDispatcherTask() = 0;
    /// Makes the calling thread the dispatcher thread.
    virtual void resetDispatcherThread() = 0;
    /// Replaces the callback told after every enqueue; empty removes it.
    virtual void setDispatcherCallback(std::shared_ptr<ServicesDispatcherCallback> callback) = 0;
    /// Resets the unified factory and initialises it again; nothing before it exists.
    virtual void reset() = 0;
    virtual ~ServiceFactory();

    /// The process-wide instance, created on first call.
    static std::shared_ptr<ServiceFactory> getInstance();

private:
    static std::shared_ptr<ServiceFactory> instance;
    static plexa::Mutex instanceLock;
};

}  // namespace PlexaUnified
