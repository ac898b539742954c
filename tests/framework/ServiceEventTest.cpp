// ServiceEvent, its observer and notifier set, combined with the business-object Impl classes.
#include "framework/ServiceEvent.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "BusinessObjectFixtures.h"
#include "framework/DispatcherAccessException.h"
#include "framework/PropertyNotifier.h"
#include "framework/ServiceEventNotifiers.h"
#include "framework/ServiceEventObserver.h"
#include "framework/UnifiedBusinessObjectImpl.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"
#include "framework/UnifiedFactory.h"

namespace {

using namespace PlexaUnified;
using plexatest::runOnWorker;

// The values index the notifier array of SampleEventNotifiers. kPropertyCount gives the array its
// size, so it must stay last and a new property goes in before it.
enum Property {
    Type,
    FeatureSetId,
    SourceId,
    SourceName,
    Time,
    Priority,
    Payload,
    Handled,
    ResultCode,
    ResultText,
    kPropertyCount
};

// An event's notifier set: one notifier per property, fired from the observer callbacks.
class SampleEventNotifiers : public ServiceEventNotifiers,
                             public UnifiedBusinessObjectNotifiersImpl,
                             public ServiceEventObserver {
public:
    // The getters create their notifier on first request and later hand out the same one. Getter
    // and callback of a property must use the same enumerator, or a connected callback would hear
    // about some other property.
    std::shared_ptr<PropertyNotifier> getEventTypeNotifier() override { return get(Type); }
    std::shared_ptr<PropertyNotifier> getFeatureSetIdNotifier() override {
        return get(FeatureSetId);
    }
    std::shared_ptr<PropertyNotifier> getSourceServiceIdNotifier() override {
        return get(SourceId);
    }
    std::shared_ptr<PropertyNotifier> getSourceServiceNameNotifier() override {
        return get(SourceName);
    }
    std::shared_ptr<PropertyNotifier> getEventTimeNotifier() override { return get(Time); }
    std::shared_ptr<PropertyNotifier> getPriorityNotifier() override { return get(Priority); }
    std::shared_ptr<PropertyNotifier> getPayloadNotifier() override { return get(Payload); }
    std::shared_ptr<PropertyNotifier> getHandledNotifier() override { return get(Handled); }
    std::shared_ptr<PropertyNotifier> getResultCodeNotifier() override { return get(ResultCode); }
    std::shared_ptr<PropertyNotifier> getResultTextNotifier() override { return get(ResultText); }

    // The event reaches these callbacks through its observer list. Each passes the change on to
    // the notifier in the matching slot.
    void OnEventTypeChanged() override { fire(Type); }
    void OnFeatureSetIdChanged() override { fire(FeatureSetId); }
    void OnSourceServiceIdChanged() override { fire(SourceId); }
    void OnSourceServiceNameChanged() override { fire(SourceName); }
    void OnEventTimeChanged() override { fire(Time); }
    void OnPriorityChanged() override { fire(Priority); }
    void OnPayloadChanged() override { fire(Payload); }
    void OnHandledChanged() override { fire(Handled); }
    void OnResultCodeChanged() override { fire(ResultCode); }
    void OnResultTextChanged() override { fire(ResultText); }

private:
    // The slot is handed over so that a missing notifier can be created in it. Later requests and
    // firings then meet the same object.
    std::shared_ptr<PropertyNotifier> get(Property p) { return createIfMissing(notifiers_[p]); }
    // A slot stays null until someone asks for its notifier, so a change to a property nobody
    // listens to fires nothing.
    void fire(Property p) { fireIfCreated(notifiers_[p]); }
    std::array<std::shared_ptr<PropertyNotifierImpl>, kPropertyCount> notifiers_;
};

// A complete event, built uncommitted and committed by the test where it matters.
class SampleEvent : public ServiceEvent, public UnifiedBusinessObjectImpl {
public:
    // The true marks the object as uncommitted, which lets the building thread fill it before the
    // commit. The type is set here only: the class has no setter for it.
    SampleEvent(std::shared_ptr<UnifiedFactory> factory, std::string type)
        : UnifiedBusinessObjectImpl(std::move(factory), true, "SampleEvent"),
          type_(std::move(type)) {}

    std::string getEventType() override { return type_; }
    unsigned int getFeatureSetId() override { return featureSetId_; }
    // The source id and name are constants in this sample, so their observer callbacks are not
    // raised by any setter.
    unsigned int getSourceServiceId() override { return 0; }
    std::string getSourceServiceName() override { return {}; }
    long long getEventTime() override { return time_; }
    int getPriority() override { return priority_; }
    std::string getPayload() override { return payload_; }
    bool isHandled() override { return handled_; }
    int getResultCode() override { return resultCode_; }
    std::string getResultText() override { return resultText_; }

    void setFeatureSetId(unsigned int id) override {
        change(featureSetId_, id, &ServiceEventObserver::OnFeatureSetIdChanged);
    }
    void setEventTime(long long time) override {
        change(time_, time, &ServiceEventObserver::OnEventTimeChanged);
    }
    void setPriority(int priority) override {
        change(priority_, priority, &ServiceEventObserver::OnPriorityChanged);
    }
    void setPayload(const std::string& payload) override {
        change(payload_, payload, &ServiceEventObserver::OnPayloadChanged);
    }
    // Access is checked before the first field changes. The three changes then notify one by one
    // in this order, so an observer told of Handled still reads the previous result code and text.
    void markHandled(int code, const std::string& text) override {
        EnsureUpdateAccess(true);
        change(handled_, true, &ServiceEventObserver::OnHandledChanged);
        change(resultCode_, code, &ServiceEventObserver::OnResultCodeChanged);
        change(resultText_, text, &ServiceEventObserver::OnResultTextChanged);
    }
    void clearHandled() override {
        EnsureUpdateAccess(true);
        change(handled_, false, &ServiceEventObserver::OnHandledChanged);
        change(resultCode_, 0, &ServiceEventObserver::OnResultCodeChanged);
        // The empty text is spelled std::string() because change deduces one type from both the
        // field and the value, and a string literal would not match.
        change(resultText_, std::string(), &ServiceEventObserver::OnResultTextChanged);
    }

protected:
    // The event keeps the set and also registers it as an observer. That registration links the
    // two halves: a setter notifies the observers, the set's callback runs, and the matching
    // notifier fires. The early return keeps a second call from registering another set.
    void createNotifiers() override {
        if (notifiers)
            return;
        auto set = std::make_shared<SampleEventNotifiers>();
        notifiers = set;
        addObserver(set);
    }

private:
    // All setters go through here, with the observer callback passed as a member pointer. Field
    // and value must have exactly the same type, since T is deduced from both.
    template <class T>
    void change(T& field, const T& value, void (ServiceEventObserver::*callback)()) {
        // The check comes before the comparison, so a call from the wrong thread throws even if
        // the value would not have changed, and a refused call leaves the field as it was.
        EnsureUpdateAccess(true);
        if (field == value)
            return;
        // The field is stored before anyone is told, so an observer that reads the event inside
        // its callback sees the new value.
        field = value;
        notifyObservers(callback);
    }

    std::string type_;
    unsigned int featureSetId_ = 0;
    long long time_ = 0;
    int priority_ = 0;
    std::string payload_;
    bool handled_ = false;
    int resultCode_ = 0;
    std::string resultText_;
};

// Records which event callbacks arrive.
class RecordingEventObserver : public ServiceEventObserver {
public:
    // The names are kept in order of arrival, so a test can check the sequence as well as the
    // number of callbacks. The vector has no lock and suits one thread at a time.
    std::vector<std::string> calls;
    void OnEventTypeChanged() override { calls.push_back("EventType"); }
    void OnFeatureSetIdChanged() override { calls.push_back("FeatureSetId"); }
    void OnSourceServiceIdChanged() override { calls.push_back("SourceServiceId"); }
    void OnSourceServiceNameChanged() override { calls.push_back("SourceServiceName"); }
    void OnEventTimeChanged() override { calls.push_back("EventTime"); }
    void OnPriorityChanged() override { calls.push_back("Priority"); }
    void OnPayloadChanged() override { calls.push_back("Payload"); }
    void OnHandledChanged() override { calls.push_back("Handled"); }
    void OnResultCodeChanged() override { calls.push_back("ResultCode"); }
    void OnResultTextChanged() override { calls.push_back("ResultText"); }
    void OnInfoChanged() override { calls.push_back("Info"); }
    void OnGuidChanged() override { calls.push_back("Guid"); }
};

class ServiceEventTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees the factory of another. It is
    // created on the test thread.
    std::shared_ptr<UnifiedFactory> factory = std::make_shared<UnifiedFactory>();
};

TEST_F(ServiceEventTest, EventObserverRegistersWithAddObserverAndIsNamed) {
    auto event = std::make_shared<SampleEvent>(factory, "IncomingCall");
    auto observer = std::make_shared<RecordingEventObserver>();
    EXPECT_EQ(observer->getInterfaceName(), "ServiceEventObserver");

    event->addObserver(observer);
    event->setPayload("from: alice");
    // The observer receives changes of the general business object as well as those of the event,
    // through the same registration.
    event->fireOnInfoChanged();
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"Payload", "Info"}));

    event->removeObserver(observer);
    // The payload really changes here, so a count that stays at 2 shows that the removal worked
    // and not that an equal value was skipped.
    event->setPayload("from: bob");
    EXPECT_EQ(observer->calls.size(), 2u);
}

TEST_F(ServiceEventTest, EventIsNamedServiceEventAndHeldAsBusinessObject) {
    std::shared_ptr<UnifiedBusinessObject> event = std::make_shared<SampleEvent>(factory, "SignIn");
    // The interface name comes from the event interface, not from the "SampleEvent" text passed to
    // the base constructor.
    EXPECT_EQ(event->getInterfaceName(), "ServiceEvent");
    EXPECT_EQ(event->toString(), "ServiceEvent");
    EXPECT_NE(std::dynamic_pointer_cast<ServiceEvent>(event), nullptr);
}

TEST_F(ServiceEventTest, MarkHandledTellsObserversAndNotifiersOfWhatChanged) {
    auto event = std::make_shared<SampleEvent>(factory, "IncomingCall");
    auto observer = std::make_shared<RecordingEventObserver>();
    event->addObserver(observer);
    // Asking for the notifiers makes the event create its set. The set is returned by its general
    // interface, so a dynamic cast is needed to reach the notifiers of the event.
    auto set = std::dynamic_pointer_cast<ServiceEventNotifiers>(
        event->getUnifiedBusinessObjectNotifiers());
    ASSERT_NE(set, nullptr);
    std::vector<std::string> fired;
    auto onHandled = set->getHandledNotifier()->connect([&] { fired.push_back("Handled"); });
    auto onText = set->getResultTextNotifier()->connect([&] { fired.push_back("ResultText"); });

    // Handled goes from false to true and the text from empty to "answered", so both are reported.
    // The code is already 0, so change returns early and ResultCode is missing from both lists.
    event->markHandled(0, "answered");  // the result code stays 0
    EXPECT_TRUE(event->isHandled());
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"Handled", "ResultText"}));
    EXPECT_EQ(fired, (std::vector<std::string>{"Handled", "ResultText"}));

    observer->calls.clear();
    // Clearing follows the same path: the code is 0 before and after, so again only two of the
    // three fields are reported.
    event->clearHandled();
    EXPECT_FALSE(event->isHandled());
    EXPECT_EQ(event->getResultText(), "");
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"Handled", "ResultText"}));
}

TEST_F(ServiceEventTest, EventBuiltOnAWorkerIsChangedOnlyOnTheDispatcherOnceCommitted) {
    auto event = runOnWorker([&] {
        auto built = std::make_shared<SampleEvent>(factory, "IncomingCall");
        built->setPriority(5);  // uncommitted: filled on the worker
        // The commit ends the free access of the building thread. The same setter that worked one
        // line earlier now throws on this worker.
        built->commitToServicesDispatcher();
        EXPECT_THROW(built->setPriority(7), DispatcherAccessException);
        return built;
    });
    // The refused 7 left no trace, so the worker's 5 is still there. The test thread may then make
    // the change that the worker could not.
    EXPECT_EQ(event->getPriority(), 5);
    event->setPriority(7);
    EXPECT_EQ(event->getPriority(), 7);
}

}  // namespace
