/// @file
/// UnifiedBusinessObjectImpl: the base implementation that plug-in business objects derive from.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Mutex.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedBusinessObjectObserver.h"

namespace PlexaUnified {

class UnifiedFactory;
class UnifiedBusinessObjectNotifiersImpl;

/// Implements every pure operation of UnifiedBusinessObject: the GUID, the text form, the observer
/// list and access to the notifier set. A plug-in class combines it with the interface it
/// implements (both inherit UnifiedBusinessObject virtually, so they share one base):
///
/// ```
///  class ContactService : public UnifiedService, public UnifiedBusinessObjectImpl {
///  public:
///      explicit ContactService(std::shared_ptr<UnifiedFactory> factory)
///          : UnifiedBusinessObjectImpl(std::move(factory), "ContactService") {}
///  protected:
///      void createNotifiers() override {
///          if (!notifiers) { auto set = std::make_shared<ContactNotifiers>(); notifiers = set;
///                            addObserver(set); }
///      }
///  };
/// ```
///
/// Update access: an object is committed (subject to the dispatcher-thread rule) or uncommitted.
/// A committed object may be built only on the dispatcher thread; an uncommitted one anywhere,
/// and it stays exempt until commitToServicesDispatcher(). Operations that change the object
/// call EnsureUpdateAccess(true) first.
///
/// Thread-safety: the observer list is guarded by the object's lock, and observers are called
/// with no lock held. getGuid() and toString() may be called from any thread. The notifier set
/// is created without a lock (dispatcher thread). Not copyable.
class PLEXA_EXPORT UnifiedBusinessObjectImpl : public virtual UnifiedBusinessObject {
public:
    /// A committed object. Throws DispatcherAccessException when called off the dispatcher thread
    /// of `factory`'s services dispatcher, or on any thread when `factory` is empty (without it
    /// the object has no dispatcher thread); a refused construction takes no GUID.
    UnifiedBusinessObjectImpl(std::shared_ptr<UnifiedFactory> factory, const std::string& name);

    /// With `uncommitted` true the object may be built on any thread and is exempt from update
    /// checks until commitToServicesDispatcher(); `factory` may then be empty until the object is
    /// committed. With false, the same as the constructor above.
    UnifiedBusinessObjectImpl(std::shared_ptr<UnifiedFactory> factory, bool uncommitted,
                              const std::string& name);

    UnifiedBusinessObjectImpl(const UnifiedBusinessObjectImpl&) = delete;
    UnifiedBusinessObjectImpl& operator=(const UnifiedBusinessObjectImpl&) = delete;
    ~UnifiedBusinessObjectImpl() override;

    /// The GUID given by the constructor.
    std::string getGuid() override;

    /// getInterfaceName(), called virtually: the most derived interface's name.
    std::string toString() override;

    /// Appends the handle to the observer list, without checking for duplicates or expiry.
    /// Thread-safe.
    void addObserver(std::weak_ptr<UnifiedBusinessObjectObserver> observer) override;

    /// Removes the first stored handle that refers to the same observer, keeping the order of the
    /// others; an expired `observer` removes nothing. Thread-safe.
    void removeObserver(std::weak_ptr<UnifiedBusinessObjectObserver> observer) override;

    /// Calls OnInfoChanged() on every living observer, in list order, with no lock held; expired
    /// handles are dropped on the way (the last handle takes an expired one's place, so the list
    /// order changes). An observer's exception ends the walk and reaches the caller.
    void fireOnInfoChanged();

    /// Calls createNotifiers(), then returns the notifier set, or an empty pointer if the derived
    /// class made none. Dispatcher thread.
    std::shared_ptr<UnifiedBusinessObjectNotifiers> getUnifiedBusinessObjectNotifiers() override;

    /// Makes the object subject to the update-access rule from now on. Call it on the thread that
    /// built the object, before handing the object to others.
    virtual void commitToServicesDispatcher();

protected:
    /// Makes the notifier set, if `notifiers` is still empty, and stores it there; typically also
    /// registers it as an observer of this object. Called by getUnifiedBusinessObjectNotifiers().
    virtual void createNotifiers() = 0;

    /// With `enforce` true on a committed object: throws DispatcherAccessException unless called
    /// on the dispatcher thread; always when the object has no factory (one committed after
    /// being built uncommitted without it) or the factory no services dispatcher. Otherwise
    /// does nothing. The dispatcher is fetched from the factory at every call. Any thread.
    void EnsureUpdateAccess(bool enforce) const;

    /// Calls `call` on every living observer with the same walk as fireOnInfoChanged(): a
    /// snapshot taken under the lock (expired handles dropped), then the calls with no lock held.
    void forEachObserver(const std::function<void(UnifiedBusinessObjectObserver&)>& call);

    /// Calls `callback` on every living observer that implements `Observer`, e.g.
    /// ```
    ///  notifyObservers(&ServiceEventObserver::OnPayloadChanged);
    /// ```
    /// Observers of other kinds are skipped.
    template <class Observer>
    void notifyObservers(void (Observer::*callback)()) {
        forEachObserver([callback](UnifiedBusinessObjectObserver& observer) {
            if (auto* typed = dynamic_cast<Observer*>(&observer))
                (typed->*callback)();
        });
    }

    /// The notifier set; empty until createNotifiers() fills it.
    std::shared_ptr<UnifiedBusinessObjectNotifiersImpl> notifiers;

private:
    /// Takes the next number of the process-wide GUID counter and returns it in decimal.
    static std::string generateGuid();

    std::string guid_;
    std::atomic<bool> uncommitted_;
    std::string name_;
    plexa::Mutex observerLock_;
    std::shared_ptr<UnifiedFactory> factory_;
    std::vector<std::weak_ptr<UnifiedBusinessObjectObserver>> observers_;
};

}  // namespace PlexaUnified
