// UnifiedService combined with UnifiedBusinessObjectImpl, as plug-in services are built.
#include "framework/UnifiedService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BusinessObjectFixtures.h"
#include "framework/DispatcherAccessException.h"
#include "framework/PropertyNotifier.h"
#include "framework/UnifiedBusinessObjectImpl.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedServiceNotifiers.h"
#include "framework/UnifiedServiceObserver.h"

namespace {

using namespace PlexaUnified;
using plexatest::PlainObject;
using plexatest::RecordingObserver;
using plexatest::runOnWorker;

// A service's notifier set: GUID notifier from the Impl, availability notifier of its own, and
// registered as an observer on its own service.
class SampleServiceNotifiers : public UnifiedServiceNotifiers,
                               public UnifiedBusinessObjectNotifiersImpl,
                               public UnifiedServiceObserver {
public:
    // The notifier is made on the first request and kept in available_, so repeated calls return
    // the same object, which the test below checks.
    std::shared_ptr<PropertyNotifier> getAvailableNotifier() override {
        return createIfMissing(available_);
    }
    // Reached through notifyObservers on the service, because createNotifiers registers this set
    // as an observer there.
    void OnAvailableChanged() override { fireIfCreated(available_); }

private:
    std::shared_ptr<PropertyNotifierImpl> available_;
};

// setAvailable guards the thread, ignores unchanged values, stores the new one and then notifies,
// in that order. The notifier set is itself one of the observers, so a single notifyObservers call
// serves both observers and connected callbacks.
class SampleService : public UnifiedService, public UnifiedBusinessObjectImpl {
public:
    explicit SampleService(std::shared_ptr<UnifiedFactory> factory)
        : UnifiedBusinessObjectImpl(std::move(factory), "SampleService") {}

    std::string getServiceName() override { return "SampleService"; }
    unsigned int getServiceId() override { return 4711; }
    std::string getServiceVersion() override { return "1.0"; }
    bool isAvailable() override { return available_; }

    void setAvailable(bool available) {
        // This must stay ahead of the comparison and the assignment: a call refused here throws
        // with available_ untouched.
        EnsureUpdateAccess(true);
        // Setting the value already held ends here, so two calls with true in a row produce one
        // notification.
        if (available == available_)
            return;
        // Stored before observers are told, so one that calls isAvailable() from its callback
        // reads the new value.
        available_ = available;
        // The event belongs to UnifiedServiceObserver, so observers of the base kind on the same
        // service do not receive it.
        notifyObservers(&UnifiedServiceObserver::OnAvailableChanged);
    }

protected:
    void createNotifiers() override {
        // Without this guard a second call would replace the set that callers may already be
        // connected to and register another observer.
        if (notifiers)
            return;
        // The local pointer keeps the full type, because the same object is needed in two roles:
        // as the stored notifier set and as a registered observer.
        auto set = std::make_shared<SampleServiceNotifiers>();
        notifiers = set;
        addObserver(set);
    }

private:
    // Starts out false, so the first setAvailable(true) counts as a change.
    bool available_ = false;
};

class AvailabilityObserver : public UnifiedServiceObserver {
public:
    explicit AvailabilityObserver(std::vector<std::string>& log) : log_(log) {}
    void OnAvailableChanged() override { log_.push_back("available"); }
    void OnInfoChanged() override { log_.push_back("info"); }
    void OnGuidChanged() override {}

private:
    // Held by reference: the vector must outlive the observer. Sharing one vector between
    // observers lets a test compare the order of their entries.
    std::vector<std::string>& log_;
};

class UnifiedServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<UnifiedFactory> factory = std::make_shared<UnifiedFactory>();
};

TEST_F(UnifiedServiceTest, CombinedServiceHasOneGuidAndIsNamedUnifiedService) {
    auto service = std::make_shared<SampleService>(factory);
    std::shared_ptr<UnifiedBusinessObject> asObject = service;
    std::shared_ptr<UnifiedService> asService = service;

    EXPECT_EQ(asObject->getGuid(), service->getGuid());
    EXPECT_EQ(asService->getGuid(), service->getGuid());
    EXPECT_EQ(asObject->getInterfaceName(), "UnifiedService");
    EXPECT_EQ(asObject->toString(), "UnifiedService");
    EXPECT_EQ(asService->toString(), "UnifiedService");

    // One number was taken for the service: the next object gets the next one.
    PlainObject next(factory);
    // Compared with the service's own number, not a fixed value, because other tests in the same
    // process take numbers too. If both bases had numbered the service separately, the difference
    // would be larger than 1.
    EXPECT_EQ(std::stoll(next.getGuid()), std::stoll(service->getGuid()) + 1);
}

TEST_F(UnifiedServiceTest, AvailabilityChangeReachesServiceObserversAndTheNotifier) {
    auto service = std::make_shared<SampleService>(factory);
    std::vector<std::string> log;
    auto serviceObserver = std::make_shared<AvailabilityObserver>(log);
    auto plainObserver = std::make_shared<RecordingObserver>("plain", log);
    service->addObserver(serviceObserver);
    service->addObserver(plainObserver);

    // The getter's result is cast to the service-specific interface, which works only if
    // createNotifiers installed the SampleServiceNotifiers set. The assertion stops the test
    // before a null set is used.
    auto set = std::dynamic_pointer_cast<UnifiedServiceNotifiers>(
        service->getUnifiedBusinessObjectNotifiers());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getAvailableNotifier(), set->getAvailableNotifier());
    int fired = 0;
    auto connection = set->getAvailableNotifier()->connect([&fired] { ++fired; });

    service->setAvailable(true);
    EXPECT_TRUE(service->isAvailable());
    EXPECT_EQ(log, std::vector<std::string>{"available"}) << "plain observers are skipped";
    EXPECT_EQ(fired, 1);

    service->setAvailable(true);  // no change: nobody is told
    EXPECT_EQ(fired, 1);

    // Cleared so that the next comparison sees the info event alone.
    log.clear();
    service->fireOnInfoChanged();
    // Info changes reach both kinds of observer, in the order in which they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"info", "plain"}));
}

TEST_F(UnifiedServiceTest, ChangeOffTheDispatcherThreadIsRefusedAndChangesNothing) {
    auto service = std::make_shared<SampleService>(factory);
    // The exception is raised on the worker and has to arrive on the test thread for EXPECT_THROW
    // to see it.
    EXPECT_THROW(runOnWorker([&] { service->setAvailable(true); }), DispatcherAccessException);
    EXPECT_FALSE(service->isAvailable());
}

TEST_F(UnifiedServiceTest, ServiceObserverIsNamedUnifiedServiceObserver) {
    std::vector<std::string> log;
    std::shared_ptr<UnifiedBusinessObjectObserver> observer =
        std::make_shared<AvailabilityObserver>(log);
    EXPECT_EQ(observer->getInterfaceName(), "UnifiedServiceObserver");
}

}  // namespace
