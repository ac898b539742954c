/// @file
/// ServiceBase: the operations every service repeats, so a service class holds only its own.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/Export.h"
#include "framework/Guarded.h"
#include "framework/NamedNotifiers.h"
#include "framework/UnifiedBusinessObjectImpl.h"
#include "framework/UnifiedService.h"

namespace PlexaUnified {

class PropertyNotifier;
class UnifiedFactory;

/// A UnifiedService with its name, id and version fixed at construction, an availability flag
/// with its notifier, and property notifiers by name for the service's own properties:
///
/// ```
///  class GreetingService : public PlexaUnified::ServiceBase {
///  public:
///      explicit GreetingService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
///          : ServiceBase(std::move(factory), {"GreetingService", 500}) {}
///      std::string getGreeting() const { return greeting_.get(); }   // any thread
///      void setGreeting(const std::string& greeting) {
///          change(greeting_, greeting, "greeting");  // access check, store, fire if changed
///      }
///  private:
///      PlexaUnified::Guarded<std::string> greeting_{"Hello"};
///  };
/// ```
///
/// The interface name (the key of the service's reflector) is the service name. The notifier
/// set answers getAvailableNotifier() with notifier("available") and is an observer of the service.
///
/// Thread-affine once committed: construct and change on the dispatcher thread; reading, and
/// notifier(), are allowed on any thread, so every field a getter reads is a Guarded\<V> (or is
/// guarded by the service itself).
class PLEXA_EXPORT ServiceBase : public UnifiedService, public UnifiedBusinessObjectImpl {
public:
    /// The identity a service answers with: its manifest's name and id, a version text and its
    /// availability.
    struct Identity {
        std::string name;     ///< the name its manifest lists
        unsigned int id = 0;  ///< the id its manifest lists
        /// The service's version text.
        std::string version = "1.0";
        bool available = true;  ///< availability at construction
    };

    /// A committed service: throws DispatcherAccessException off the dispatcher thread.
    ServiceBase(std::shared_ptr<UnifiedFactory> factory, Identity identity);
    ~ServiceBase() override;

    std::string getServiceName() override;
    unsigned int getServiceId() override;
    std::string getServiceVersion() override;
    bool isAvailable() override;
    /// The service name.
    std::string getInterfaceName() override;

    /// Changes the availability: checks update access (throws DispatcherAccessException off the
    /// dispatcher thread), then, if it changed, calls OnAvailableChanged() on the service's
    /// UnifiedServiceObserver observers, which fires notifier("available").
    void setAvailable(bool available);

    /// The notifier of the property `name`, made on first request and kept for the service's
    /// life. Thread-safe.
    std::shared_ptr<PropertyNotifier> notifier(std::string_view name);

    /// Fires the notifier of `name` if it was ever asked for, with no lock held. Call on the
    /// dispatcher thread after the change. The first fire of a name that no reflected property of
    /// the service declares logs a warning (NotifierDeclarations).
    void notify(std::string_view name);

    /// The setter's whole work: checks update access (throws DispatcherAccessException off the
    /// dispatcher thread, before anything changes), stores `value` and, when it changed, fires
    /// notifier(name). Answers whether it changed. Getters read the same Guarded field on any
    /// thread.
    template <class V>
    bool change(Guarded<V>& field, const std::type_identity_t<V>& value, std::string_view name) {
        EnsureUpdateAccess(true);
        if (!field.set(value))
            return false;
        notify(name);
        return true;
    }

    /// The factory given at construction.
    std::shared_ptr<UnifiedFactory> getFactory() const;

protected:
    /// A notifier set answering getAvailableNotifier() with notifier("available").
    void createNotifiers() override;

private:
    std::shared_ptr<UnifiedFactory> factory_;
    Identity identity_;
    mutable std::mutex lock_;
    NamedNotifiers named_;
};

}  // namespace PlexaUnified
