/// @file
/// UnifiedService: the interface of every service a plug-in library registers.
#pragma once

#include <string>

#include "foundation/Export.h"
#include "framework/UnifiedBusinessObject.h"

namespace PlexaUnified {

/// A service: a named business object that a plug-in registers with the unified factory and the
/// client finds by name or id (UnifiedFactory::getService). The framework stores and hands out
/// services and asks them only for what UnifiedBusinessObject offers; the operations below are
/// for the client, other services and the interpreter.
///
/// A service class combines this interface with UnifiedBusinessObjectImpl:
///
/// ```
///  class ContactService : public UnifiedService, public UnifiedBusinessObjectImpl { ... };
/// ```
///
/// The Impl supplies the GUID, observers and notifier set; this interface supplies
/// getInterfaceName() ("UnifiedService" unless the class overrides it). A service's observers
/// implement UnifiedServiceObserver, its notifier set UnifiedServiceNotifiers.
///
/// Reading is allowed on any thread; whatever changes the service (and so the availability
/// callbacks and notifier) runs on the dispatcher thread.
///
/// Thread-affine once committed: changes on the dispatcher thread only.
class PLEXA_EXPORT UnifiedService : public virtual UnifiedBusinessObject {
public:
    UnifiedService() = default;
    /// Copyable and movable.
    ///@{
    UnifiedService(const UnifiedService&) = default;
    UnifiedService(UnifiedService&&) = default;
    UnifiedService& operator=(const UnifiedService&) = default;
    UnifiedService& operator=(UnifiedService&&) = default;
    ~UnifiedService() override;
    ///@}

    /// The name the service is registered under: the name its library's manifest lists
    /// (without the registry's "class " prefix). Fixed for the life of the service.
    virtual std::string getServiceName() = 0;

    /// The id the service is registered under: the id its library's manifest lists. Fixed.
    virtual unsigned int getServiceId() = 0;

    /// A version text of the service's implementation, for logs and diagnostics. Fixed.
    virtual std::string getServiceVersion() = 0;

    /// True while the service can do its work (for example once it has signed in or connected).
    /// Changes on the dispatcher thread; each change calls OnAvailableChanged() on the service's
    /// UnifiedServiceObserver observers and fires its notifier set's getAvailableNotifier().
    virtual bool isAvailable() = 0;

    /// "UnifiedService".
    std::string getInterfaceName() override;
};

}  // namespace PlexaUnified
