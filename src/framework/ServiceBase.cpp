// ServiceBase: name, id, version, availability and named notifiers of a service.
#include "framework/ServiceBase.h"

#include <utility>

#include "framework/NotifierDeclarations.h"
#include "framework/PropertyNotifierImpl.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"
#include "framework/UnifiedServiceNotifiers.h"
#include "framework/UnifiedServiceObserver.h"

namespace PlexaUnified {

namespace {

// The notifier set of a ServiceBase: the GUID notifier of every object and the availability
// notifier the service keeps under "available".
class ServiceBaseNotifiers final : public UnifiedServiceNotifiers,
                                   public UnifiedBusinessObjectNotifiersImpl,
                                   public UnifiedServiceObserver {
public:
    explicit ServiceBaseNotifiers(std::shared_ptr<PropertyNotifierImpl> available)
        : available_(std::move(available)) {}

    std::shared_ptr<PropertyNotifier> getAvailableNotifier() override { return available_; }
    void OnAvailableChanged() override { available_->fire(); }

private:
    std::shared_ptr<PropertyNotifierImpl> available_;
};

}  // namespace

ServiceBase::ServiceBase(std::shared_ptr<UnifiedFactory> factory, Identity identity)
    : UnifiedBusinessObjectImpl(factory, identity.name),
      factory_(std::move(factory)),
      identity_(std::move(identity)) {}

ServiceBase::~ServiceBase() = default;

std::string ServiceBase::getServiceName() {
    return identity_.name;
}

unsigned int ServiceBase::getServiceId() {
    return identity_.id;
}

std::string ServiceBase::getServiceVersion() {
    return identity_.version;
}

bool ServiceBase::isAvailable() {
    // Only the availability flag changes after construction, so it alone needs the lock; name, id
    // and version are read without it.
    std::lock_guard<std::mutex> lock(lock_);
    return identity_.available;
}

std::string ServiceBase::getInterfaceName() {
    return identity_.name;
}

void ServiceBase::setAvailable(bool available) {
    // Runs before anything is touched, so a refused call leaves the flag as it was and notifies
    // nobody.
    EnsureUpdateAccess(true);
    {
        // The block ends before observers are told, because one that calls isAvailable() would
        // otherwise deadlock on lock_.
        std::lock_guard<std::mutex> lock(lock_);
        if (identity_.available == available)
            return;
        identity_.available = available;
    }
    getUnifiedBusinessObjectNotifiers();  // the set observes the service from now on
    notifyObservers(&UnifiedServiceObserver::OnAvailableChanged);
}

std::shared_ptr<PropertyNotifier> ServiceBase::notifier(std::string_view name) {
    return named_.get(name);
}

void ServiceBase::notify(std::string_view name) {
    NotifierDeclarations::checkFired(identity_.name, name);
    named_.fire(name);
}

std::shared_ptr<UnifiedFactory> ServiceBase::getFactory() const {
    return factory_;
}

void ServiceBase::createNotifiers() {
    // A second set would be registered as another observer, and one change would then fire
    // "available" twice.
    if (notifiers)
        return;
    // Uses the same object that notifier("available") returns, so subscribers reach one connection
    // list by either route. The firing itself comes through OnAvailableChanged(), which is why the
    // set must also be added as an observer.
    auto set = std::make_shared<ServiceBaseNotifiers>(named_.getImpl("available"));
    notifiers = set;
    addObserver(set);
}

}  // namespace PlexaUnified
