// UnifiedBusinessObjectImpl: GUIDs, observers and the update-access check of business objects.
#include "framework/UnifiedBusinessObjectImpl.h"

#include <cstdint>
#include <utility>

#include "foundation/ScopedLock.h"
#include "framework/DispatcherAccessExceptionImpl.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"
#include "framework/UnifiedFactory.h"

namespace PlexaUnified {

namespace {

// The process-wide GUID counter; 0 at start, so the first object gets "1". Uncommitted objects
// may be built on several threads at once, hence atomic.
std::atomic<std::int64_t> guidCounter{0};

}  // namespace

UnifiedBusinessObjectImpl::UnifiedBusinessObjectImpl(std::shared_ptr<UnifiedFactory> factory,
                                                     const std::string& name)
    : UnifiedBusinessObjectImpl(std::move(factory), false, name) {}

UnifiedBusinessObjectImpl::UnifiedBusinessObjectImpl(std::shared_ptr<UnifiedFactory> factory,
                                                     bool uncommitted, const std::string& name)
    : uncommitted_(uncommitted), name_(name), factory_(std::move(factory)) {
    // The check comes first so that a refused construction takes no number.
    EnsureUpdateAccess(true);
    guid_ = generateGuid();
}

UnifiedBusinessObjectImpl::~UnifiedBusinessObjectImpl() = default;

std::string UnifiedBusinessObjectImpl::generateGuid() {
    return std::to_string(guidCounter.fetch_add(1, std::memory_order_relaxed) + 1);
}

std::string UnifiedBusinessObjectImpl::getGuid() {
    return guid_;
}

std::string UnifiedBusinessObjectImpl::toString() {
    return getInterfaceName();
}

void UnifiedBusinessObjectImpl::addObserver(std::weak_ptr<UnifiedBusinessObjectObserver> observer) {
    plexa::ScopedLock lock(observerLock_);
    observers_.push_back(std::move(observer));
}

void UnifiedBusinessObjectImpl::removeObserver(
    std::weak_ptr<UnifiedBusinessObjectObserver> observer) {
    std::shared_ptr<UnifiedBusinessObjectObserver> target = observer.lock();
    if (!target)
        return;
    plexa::ScopedLock lock(observerLock_);
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        std::shared_ptr<UnifiedBusinessObjectObserver> stored = it->lock();
        if (stored && stored.get() == target.get()) {
            observers_.erase(it);
            return;
        }
    }
}

void UnifiedBusinessObjectImpl::forEachObserver(
    const std::function<void(UnifiedBusinessObjectObserver&)>& call) {
    std::vector<std::shared_ptr<UnifiedBusinessObjectObserver>> snapshot;
    {
        plexa::ScopedLock lock(observerLock_);
        snapshot.reserve(observers_.size());
        std::size_t i = 0;
        while (i < observers_.size()) {
            if (std::shared_ptr<UnifiedBusinessObjectObserver> living = observers_[i].lock()) {
                snapshot.push_back(std::move(living));
                ++i;
            } else {
                // Swap the last handle into the expired one's place and examine it next.
                if (i + 1 != observers_.size())
                    observers_[i] = std::move(observers_.back());
                observers_.pop_back();
            }
        }
    }
    for (const auto& observer : snapshot)
        call(*observer);
}

void UnifiedBusinessObjectImpl::fireOnInfoChanged() {
    forEachObserver([](UnifiedBusinessObjectObserver& observer) { observer.OnInfoChanged(); });
}

std::shared_ptr<UnifiedBusinessObjectNotifiers>
UnifiedBusinessObjectImpl::getUnifiedBusinessObjectNotifiers() {
    createNotifiers();
    if (!notifiers)
        return {};
    return notifiers;
}

void UnifiedBusinessObjectImpl::commitToServicesDispatcher() {
    uncommitted_.store(false, std::memory_order_release);
}

void UnifiedBusinessObjectImpl::EnsureUpdateAccess(bool enforce) const {
    if (!enforce || uncommitted_.load(std::memory_order_acquire))
        return;
    // Without a factory (or a factory without a services dispatcher) the object has no
    // dispatcher thread: no thread has update access.
    std::shared_ptr<ServicesDispatcher> dispatcher =
        factory_ ? factory_->getServicesDispatcher() : nullptr;
    if (!dispatcher)
        throw DispatcherAccessExceptionImpl(name_);
    dispatcher->ensureUpdateAccess("");
}

}  // namespace PlexaUnified
