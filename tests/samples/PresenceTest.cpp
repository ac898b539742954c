// The Presence sample plug-in: its status enumeration and the simulation feature set.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SampleWorld.h"
#include "framework/FeatureSetAdapter.h"
#include "framework/ServiceEvent.h"
#include "framework/ServicesDispatcher.h"
#include "interpreter/Subscription.h"

namespace {

using samplestest::Outcome;
using samplestest::Param;
using samplestest::SampleWorld;
using Getter = std::function<std::shared_ptr<PlexaUnified::ReturnValue>()>;

// The feature set id under which the factory finds, starts and stops the simulation.
constexpr unsigned int kSimulation = 41;

// Calls the getter at once, so the text shows the value at the time of the notification and stays
// as it was when the property changes again.
std::string render(const Getter& get) {
    return PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions::
        GetReturnValueAsString(get());
}

// A simulation test calls configure(), then StartFeatureSet. From then on changes are queued for
// the dispatcher, which here is the test thread: pumpUntil() runs them, and the callbacks set up
// by watch() append to the test's vector. Without pumping, nothing arrives in it.
class Presence : public SampleWorld {
protected:
    // Subscribes to a property of the presence service; each change appends its rendering.
    void watch(const std::string& property, std::vector<std::string>& seen) {
        auto subscription =
            std::make_shared<PlexaUnified::Subscription>("PresenceService/" + property, property);
        auto mainThread = std::this_thread::get_id();
        // The vector is held by reference, so it has to stay alive for as long as changes can be
        // notified. The thread id is taken when subscribing, so watch() must be called on the
        // dispatcher thread for the check to mean anything.
        subscription->setNonListPropertyCallback([&seen, mainThread](std::string, Getter get) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            seen.push_back(render(get));
        });
        auto result = subscribe(subscription);
        ASSERT_TRUE(result->isSuccess()) << result->getErrorMessage();
    }

    // Pumps the services queue on this (the dispatcher) thread until `done` holds; fails after a
    // generous hang guard instead of waiting for ever.
    void pumpUntil(const std::function<bool()>& done) {
        auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is tested before the first pump, so one that already holds returns without
        // running a task. A pump can run several tasks, so more may have happened than the
        // condition asked for.
        while (!done()) {
            // A fatal assertion returns from this helper only, which is why it has to be void; the
            // calling test then carries on with its next statement.
            ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the simulation made no progress";
            serviceFactory->waitForDispatcherTask(100);
            serviceFactory->pumpAllDispatcherTasks();
        }
    }

    // Call this before StartFeatureSet. With "0" steps the simulation goes on until it is stopped,
    // a positive number ends it after that many changes. Statuses are separated by ";", unlike
    // lists of cards, where ";" already separates the fields and "|" the entries.
    void configure(const std::string& periodMs, const std::string& steps,
                   const std::string& statuses) {
        ASSERT_TRUE(
            call("PresenceService/simulationPeriod", {{"simulationPeriod", "int", "ms", periodMs}})
                .ok);
        ASSERT_TRUE(
            call("PresenceService/simulationSteps", {{"simulationSteps", "long", "n", steps}}).ok);
        ASSERT_EQ(call("PresenceService/setSimulatedStatuses",
                       {{"setSimulatedStatuses", "list(PresenceStatus)", "s", statuses}})
                      .ok,
                  true);
    }
};

TEST_F(Presence, StatusIsOneOfTheFixedSetAndChangesAreNotified) {
    std::vector<std::string> statusChanges;
    watch("status", statusChanges);

    struct Row {
        std::string type;
        std::string value;
        bool accepted;
    };
    // The repeated "Away" is accepted but changes nothing, so it must not be notified. Names are
    // matched with case, so "busy" is refused, and a plain string is refused even when its text is
    // a valid status.
    const std::vector<Row> rows = {
        {"PresenceStatus", "Away", true},
        {"PresenceStatus", "Away", true},
        {"PresenceStatus", "Sleeping", false},
        {"PresenceStatus", "busy", false},
        {"PresenceStatus", "", false},
        {"string", "Busy", false},
        {"PresenceStatus", "DoNotDisturb", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type + ":" + row.value);
        Outcome outcome =
            call("PresenceService/status", {{"status", row.type, "status", row.value}});
        ASSERT_EQ(outcome.ok, row.accepted) << outcome;
        if (row.accepted)
            EXPECT_EQ(outcome.text, row.value);
        else
            EXPECT_NE(outcome.error.find("the type must be \"PresenceStatus\""), std::string::npos)
                << outcome;
    }
    // Three rows were accepted but only two changed the value. The refused ones left no trace
    // either.
    EXPECT_EQ(statusChanges, (std::vector<std::string>{"Away", "DoNotDisturb"}));
    EXPECT_EQ(call("PresenceService/status/online").text, "true");
    // Ordinals count from 0 in the order Available, Away, Busy, DoNotDisturb, Offline, which gives
    // DoNotDisturb 3.
    EXPECT_EQ(call("PresenceService/status/ordinal").text, "3");

    // One bad argument refuses the whole call, even though the message beside it is valid.
    Outcome refused =
        call("PresenceService/setStatus", {{"setStatus", "PresenceStatus", "status", "Gone"},
                                           {"setStatus", "string", "message", "x"}});
    EXPECT_NE(refused.error.find("The parameters entered for Method \"setStatus\""),
              std::string::npos)
        << refused;
    Outcome set =
        call("PresenceService/setStatus", {{"setStatus", "PresenceStatus", "status", "Offline"},
                                           {"setStatus", "string", "message", "Gone fishing"}});
    EXPECT_EQ(set.text, "VOID") << set;
    EXPECT_EQ(call("PresenceService/statusMessage").text, "Gone fishing");
    EXPECT_EQ(call("PresenceService/status/online").text, "false");
    // A change made through the method notifies subscribers just as setting the property does.
    EXPECT_EQ(statusChanges.back(), "Offline");
}

TEST_F(Presence, SimulationSettingsRefuseValuesOutOfRange) {
    // The method name in each parameter also serves as the last step of the path. In the third row
    // one unknown status, "Napping", refuses the whole list.
    const std::vector<Param> refused = {
        {"simulationPeriod", "int", "ms", "0"},
        {"simulationSteps", "long", "n", "-1"},
        {"setSimulatedStatuses", "list(PresenceStatus)", "s", "Away;Napping"},
    };
    for (const auto& param : refused) {
        SCOPED_TRACE(param.method + " " + param.value);
        EXPECT_FALSE(call("PresenceService/" + param.method, {param}).ok);
    }
    // The refused values must leave the settings as they were, so the defaults are read back.
    EXPECT_EQ(call("PresenceService/simulationPeriod").text, "1000");
    EXPECT_EQ(call("PresenceService/simulatedStatuses").text,
              "Available;Away;Busy;DoNotDisturb;Offline");
}

TEST_F(Presence, FeatureSetAppliesRemoteChangesOnTheDispatcherThread) {
    call("ContactService/addContact",
         {{"addContact", "ContactCard", "c", "Alice;alice@example.com"}});
    call("ContactService/addContact", {{"addContact", "ContactCard", "c", "Bob;bob@example.com"}});
    configure("1", "0", "Busy;Away");
    std::vector<std::string> changes;
    watch("lastRemoteChange", changes);

    EXPECT_TRUE(factory->IsFeatureSetProvisioned(kSimulation));
    EXPECT_TRUE(factory->GetFeatureSetDependencies(kSimulation).empty());
    factory->StartFeatureSet(kSimulation, nullptr);
    EXPECT_TRUE(factory->IsFeatureSetStarted(kSimulation));
    pumpUntil([&] { return changes.size() >= 4; });
    factory->StopFeatureSet(kSimulation, nullptr);
    EXPECT_FALSE(factory->IsFeatureSetStarted(kSimulation));

    ASSERT_GE(changes.size(), 4u);
    // Addresses repeat after three and statuses after two, so the fourth change is Alice again,
    // now with Away. Only the first four are compared, because the pump may have applied more
    // before the stop.
    EXPECT_EQ(std::vector<std::string>(changes.begin(), changes.begin() + 4),
              (std::vector<std::string>{"alice@example.com Busy", "bob@example.com Away",
                                        "carol@example.com Busy", "alice@example.com Away"}));
    std::size_t applied = changes.size();
    // Changes may still have been waiting in the queue when the stop came. Pumping once more shows
    // that they are dropped.
    serviceFactory->pumpAllDispatcherTasks();
    EXPECT_EQ(changes.size(), applied) << "changes queued before the stop were applied after it";
    EXPECT_EQ(call("PresenceService/remoteChangeCount").text, std::to_string(applied));
    EXPECT_EQ(call("PresenceService/simulationRunning").text, "false");

    // The last change of each contact reached the contact service, and the event was handled.
    for (const std::string email : {"alice@example.com", "bob@example.com"}) {
        SCOPED_TRACE(email);
        std::string last;
        for (const auto& change : changes)
            if (change.rfind(email + " ", 0) == 0)
                last = change.substr(email.size() + 1);
        EXPECT_EQ(
            call("ContactService/findContact/presence", {{"findContact", "string", "q", email}})
                .text,
            last);
        EXPECT_EQ(
            call("PresenceService/contactStatus", {{"contactStatus", "string", "e", email}}).text,
            last);
    }
    // Carol is not in the contact list, so a run that ends on her gives result code 1 instead of
    // 0. The event counts as handled in both cases.
    bool lastIsKnownContact = changes.back().rfind("carol@", 0) != 0;
    EXPECT_EQ(call("PresenceService/lastRemoteEvent/handled").text, "true");
    EXPECT_EQ(call("PresenceService/lastRemoteEvent/resultCode").text,
              lastIsKnownContact ? "0" : "1");
    EXPECT_EQ(call("PresenceService/lastRemoteEvent/eventType").text, "RemotePresenceChanged");
    EXPECT_EQ(call("PresenceService/lastRemoteEvent/sourceServiceId").text, "14");
    EXPECT_EQ(call("PresenceService/lastRemoteEvent/payload").text, changes.back());
    // The value does not fit into 32 bits, so reading it back unchanged shows that the full width
    // survives the conversion from and to text.
    EXPECT_EQ(call("PresenceService/lastRemoteEvent/eventTime",
                   {{"eventTime", "long long", "t", "12345678901234"}})
                  .text,
              "12345678901234");
    EXPECT_EQ(call("PresenceService/lastRemoteEvent/clearHandled").text, "VOID");
    // Clearing the handled flag also empties the result text.
    EXPECT_EQ(call("PresenceService/lastRemoteEvent/resultText").text, "");
}

TEST_F(Presence, StepCountEndsTheRunByItself) {
    configure("1", "3", "Away");
    std::vector<std::string> changes;
    watch("lastRemoteChange", changes);
    factory->StartFeatureSet(kSimulation, nullptr);
    // Both conditions are needed: the run must have ended and its three changes must have reached
    // the subscriber.
    pumpUntil([&] {
        return call("PresenceService/simulationRunning").text == "false" && changes.size() == 3;
    });
    EXPECT_EQ(call("PresenceService/remoteChangeCount").text, "3");
    // The end of a run does not stop the feature set. It counts as started until StopFeatureSet is
    // called.
    EXPECT_TRUE(factory->IsFeatureSetStarted(kSimulation));

    // The events handed to StopFeatureSet are acknowledged as handled.
    Outcome last = call("PresenceService/lastRemoteEvent");
    // The event is taken out of the returned value as an object, because StopFeatureSet needs the
    // instance itself and not its text.
    auto object = std::dynamic_pointer_cast<PlexaUnified::UntypedObjectReturnValue>(last.value);
    ASSERT_TRUE(object && object->hasUnifiedBusinessObject()) << last;
    auto event =
        std::dynamic_pointer_cast<PlexaUnified::ServiceEvent>(object->getUnifiedBusinessObject());
    ASSERT_TRUE(event);
    // The simulation has already marked this event as handled. Clearing it first makes sure that
    // the flag checked below was set by the stop.
    event->clearHandled();
    factory->StopFeatureSet(
        kSimulation,
        std::make_shared<std::vector<std::shared_ptr<PlexaUnified::ServiceEvent>>>(1, event));
    EXPECT_TRUE(event->isHandled());
    EXPECT_EQ(event->getResultText(), "PresenceSimulation stopped");
    EXPECT_FALSE(factory->IsFeatureSetStarted(kSimulation));
}

TEST_F(Presence, StopCutsTheWaitForTheNextChangeShort) {
    // A period of 600000 ms is ten minutes, so a stop that waited for the next change would far
    // exceed the 20 seconds allowed below.
    configure("600000", "0", "Away");
    factory->StartFeatureSet(kSimulation, nullptr);
    // The stop runs on another thread so that the test can limit how long it waits for it.
    auto stopped =
        std::async(std::launch::async, [this] { factory->StopFeatureSet(kSimulation, nullptr); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(factory->IsFeatureSetStarted(kSimulation));
    // Runs what is still queued on the dispatcher thread before the running flag is read.
    serviceFactory->pumpAllDispatcherTasks();
    EXPECT_EQ(call("PresenceService/simulationRunning").text, "false");
}

TEST_F(Presence, ResetEndsARunningSimulation) {
    configure("1", "0", "Away");
    // Fetched before the reset, so that the same adapter can be asked afterwards whether it has
    // stopped.
    auto adapter = factory->getFeatureSetAdapter(kSimulation);
    ASSERT_TRUE(adapter);
    factory->StartFeatureSet(kSimulation, nullptr);
    std::vector<std::string> changes;
    watch("lastRemoteChange", changes);
    // Waits for a first change, so the reset meets a simulation that is demonstrably at work.
    pumpUntil([&] { return !changes.empty(); });

    serviceFactory->reset();
    EXPECT_FALSE(adapter->IsFeatureSetStarted(kSimulation));
    // With a period of 1 and no step limit, a simulation that was still running would soon fill
    // the queue again.
    EXPECT_EQ(factory->getServicesDispatcher()->getQueueSize(), 0)
        << "the simulation went on queueing changes after the reset";
}

}  // namespace
