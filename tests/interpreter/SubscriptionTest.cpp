// Interpreter::subscribe: the three property kinds, the path walk and its failure texts.
#include "interpreter/Subscription.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FixtureWorld.h"
#include "framework/PropertyNotifierConnection.h"
#include "interpreter/Interpreter.h"

namespace interpretertest {
namespace {

using Getter = Subscription::ValueGetter;

// What the host's callbacks saw.
struct Calls {
    struct Entry {
        std::string kind;
        std::string identifier;
        int valueAtCall = -1;
        std::vector<int> arguments;
        Getter getter;
    };
    std::vector<Entry> entries;

    // The callbacks capture this, so a Calls object must stay in place and outlive the connection.
    // The tests declare it before their Connection, which is then destroyed, and disconnected,
    // first.
    void attachTo(Subscription& subscription) {
        subscription.setNonListPropertyCallback([this](std::string id, Getter getter) {
            // Calls the getter during the notification and also keeps it, so a test can compare
            // the value at that moment with what the getter reads later.
            entries.push_back({"nonList", id, intOf(getter()), {}, getter});
        });
        subscription.setBasicListPropertyCallback([this](std::string id, Getter getter, bool added,
                                                         int first, int count) {
            // The flag becomes 1 or 0 at the front of arguments. The object-list callback has the
            // same signature, so the kind string is what tells the two apart.
            entries.push_back({"basicList", id, intOf(getter()), {added, first, count}, getter});
        });
        subscription.setObjectListPropertyCallback([this](std::string id, Getter getter, bool added,
                                                          int first, int count) {
            entries.push_back({"objectList", id, intOf(getter()), {added, first, count}, getter});
        });
        subscription.setMutableObjectListPropertyCallback(
            [this](std::string id, Getter getter, bool added, int a, int b, int c) {
                entries.push_back({"mutableList", id, intOf(getter()), {added, a, b, c}, getter});
            });
    }
};

// Disconnects a subscription's connection when the test leaves, also on a failed assertion.
class Connection {
public:
    explicit Connection(std::weak_ptr<PropertyNotifierConnection> handle) : handle_(handle) {}
    ~Connection() { disconnect(); }
    // Can run twice, once from a test and again from the destructor. The handle is weak, so a
    // connection that is already gone makes this a no-op.
    void disconnect() {
        if (auto connection = handle_.lock()) {
            connection->disconnect();
        }
    }
    bool expired() const { return handle_.expired(); }

private:
    std::weak_ptr<PropertyNotifierConnection> handle_;
};

std::weak_ptr<PropertyNotifierConnection> subscribeOk(Interpreter& interpreter,
                                                      const std::shared_ptr<Subscription>& s) {
    auto result = interpreter.subscribe(s);
    // EXPECT is used because ASSERT cannot leave a function that returns a value; a failed
    // subscription is reported and its handle is still returned.
    EXPECT_TRUE(result->isSuccess()) << result->getErrorMessage();
    EXPECT_EQ(result->getErrorMessage(), "");
    return result->getResult();
}

TEST(Subscription, NonListPropertyReachesItsCallbackWithIdentifierAndLiveGetter) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    // The path finds the property, with "get" dropped from "getVolume"; the second text plays no
    // part in the lookup and is what the callback receives.
    auto subscription = std::make_shared<Subscription>("Calls/getVolume", "volume-label");
    Calls seen;
    seen.attachTo(*subscription);
    Connection connection(subscribeOk(interpreter, subscription));
    EXPECT_TRUE(seen.entries.empty()) << "subscribing must not notify";

    world.volume->change(7);
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(seen.entries[0].kind, "nonList");
    EXPECT_EQ(seen.entries[0].identifier, "volume-label");
    EXPECT_EQ(seen.entries[0].valueAtCall, 7);
    world.volume->change(8);
    // The first entry's getter gave 7 during its notification and now gives 8, so it reads the
    // property instead of holding a stored value.
    EXPECT_EQ(intOf(seen.entries[0].getter()), 8) << "the getter reads the current value";

    connection.disconnect();
    world.volume->change(9);
    EXPECT_EQ(seen.entries.size(), 2u) << "nothing arrives after disconnect";
}

TEST(Subscription, ListPropertyPassesItsArgumentsUnchanged) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    auto subscription =
        std::make_shared<Subscription>("Calls/getActiveCall/Participants", "participants");
    Calls seen;
    seen.attachTo(*subscription);
    Connection connection(subscribeOk(interpreter, subscription));

    world.participants->change(true, 2, 3);
    // A negative position goes through as it is, giving {0, -1, 1} with the flag in front. The
    // getter reads 3 after the first change and 2 after this one.
    world.participants->change(false, -1, 1);
    ASSERT_EQ(seen.entries.size(), 2u);
    EXPECT_EQ(seen.entries[0].kind, "basicList");
    EXPECT_EQ(seen.entries[0].identifier, "participants");
    EXPECT_EQ(seen.entries[0].arguments, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(seen.entries[0].valueAtCall, 3);
    EXPECT_EQ(seen.entries[1].arguments, (std::vector<int>{0, -1, 1}));
    EXPECT_EQ(seen.entries[1].valueAtCall, 2);

    connection.disconnect();
    world.participants->change(true, 0, 1);
    EXPECT_EQ(seen.entries.size(), 2u);
}

TEST(Subscription, MutableListPropertyReachesTheMutableCallbackWithFourArguments) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    auto subscription = std::make_shared<Subscription>("Calls/getActiveCall/History", "history");
    Calls seen;
    seen.attachTo(*subscription);
    Connection connection(subscribeOk(interpreter, subscription));

    // Four values reach the callback in the order given, with false turned into 0. The negative
    // number must neither be dropped nor change sign.
    world.history->change(false, 4, -5, 6);
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(seen.entries[0].kind, "mutableList");
    EXPECT_EQ(seen.entries[0].identifier, "history");
    EXPECT_EQ(seen.entries[0].arguments, (std::vector<int>{0, 4, -5, 6}));
    EXPECT_EQ(seen.entries[0].valueAtCall, 1);

    connection.disconnect();
    world.history->change(true, 1, 1, 1);
    EXPECT_EQ(seen.entries.size(), 1u);
}

TEST(Subscription, PropertyNameIgnoresTheCaseOfTheAccessorPrefixOnly) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    // The prefix may be missing, get or set, in upper or lower case. The rest must match exactly:
    // "Calls/getvolume" is refused in the failure test below.
    for (const char* path : {"Calls/Volume", "Calls/getVolume", "Calls/GETVolume",
                             "Calls/setVolume", "Calls/sEtVolume"}) {
        SCOPED_TRACE(path);
        auto subscription = std::make_shared<Subscription>(path, path);
        Calls seen;
        seen.attachTo(*subscription);
        Connection connection(subscribeOk(interpreter, subscription));
        // Adding 1 to the current value makes each pass a real change, whatever the passes before
        // it left behind.
        world.volume->change(world.volume->value() + 1);
        ASSERT_EQ(seen.entries.size(), 1u);
        EXPECT_EQ(seen.entries[0].identifier, path);
    }
}

TEST(Subscription, FailuresReportTheirExactMessage) {
    struct Case {
        const char* path;
        const char* message;
        InterpreterErrorKind kind;
    };
    // Similar rows differ by where the walk stops. "count" as the last piece is looked up as a
    // property and not found, while "count" before another piece is executed and the walk fails
    // one step later, because its result has no reflector. Volume is found on Calls but not on the
    // object that getActiveCall returns. Service names are matched with case: "Calls" is found and
    // "calls" is not.
    const std::vector<Case> cases = {
        {"calls/Volume", "No Service called \"calls\" was found.",
         InterpreterErrorKind::ServiceNotFound},
        {"Orphan/Volume", "No Service called \"Orphan\" was found.",
         InterpreterErrorKind::ServiceNotFound},
        {"UnifiedBusinessObject/Duration", "No Service called \"UnifiedBusinessObject\" was found.",
         InterpreterErrorKind::ServiceNotFound},
        {"Calls", "Method or Property is empty.", InterpreterErrorKind::EmptyStep},
        {"Calls/getvolume",
         "Cannot subscribe Property \"getvolume\" because this property could not be found by "
         "Reflection.",
         InterpreterErrorKind::PropertyNotFound},
        {"Calls/count",  // a method, not a property
         "Cannot subscribe Property \"count\" because this property could not be found by "
         "Reflection.",
         InterpreterErrorKind::PropertyNotFound},
        {"Calls/getActiveCall/Volume",
         "Cannot subscribe Property \"Volume\" because this property could not be found by "
         "Reflection.",
         InterpreterErrorKind::PropertyNotFound},
        {"Calls/redial/Volume", "No Method or Property named \"redial\" was found.",
         InterpreterErrorKind::MemberNotFound},
        {"Calls/count/Duration",
         "Cannot execute method or property \"Duration\", because the ReturnValue of the previous "
         "Method or Property has no Reflector (is not an UnifiedBusinessObject).",
         InterpreterErrorKind::NoReflector},
        {"Calls/nothing/Duration",  // names the step that returned nothing
         "Method or Property \"nothing\n cannot be called, because the method that executed "
         "previously failed to return a valid ReturnValue.",
         InterpreterErrorKind::NoValue},
        {"Calls/Raw",
         "The type of Property that we attempted to subscribe to is not a NonListProperty or "
         "ListProperty so subscription is not possible.",
         InterpreterErrorKind::PropertyNotSubscribable},
    };
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        auto subscription = std::make_shared<Subscription>(row.path, "label");
        auto result = interpreter.subscribe(subscription);
        EXPECT_FALSE(result->isSuccess());
        EXPECT_EQ(result->getErrorMessage(), row.message);
        EXPECT_EQ(result->getErrorKind(), row.kind) << toString(result->getErrorKind());
        // A failure hands out an empty handle, so there is nothing to disconnect and no Connection
        // guard in this test.
        EXPECT_TRUE(result->getResult().expired());
    }
}

TEST(Subscription, RepeatedNameSubscribesAtItsFirstOccurrence) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    // The first "Volume" already equals the last piece: it is watched on Calls itself.
    auto subscription = std::make_shared<Subscription>("Calls/Volume/Volume", "twice");
    Calls seen;
    seen.attachTo(*subscription);
    Connection connection(subscribeOk(interpreter, subscription));
    // The path holds two names and one is left after subscribing. The change to world.volume below
    // is the one that notifies, so the second name was not looked up on the first one's value.
    EXPECT_EQ(subscription->getMethodNames(), (std::vector<std::string>{"Volume"}));
    world.volume->change(11);
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(seen.entries[0].valueAtCall, 11);
}

TEST(Subscription, CallbacksAreCopiedWhenTheSubscriptionIsMade) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    auto subscription = std::make_shared<Subscription>("Calls/Volume", "first");
    Calls seen;
    seen.attachTo(*subscription);
    Connection connection(subscribeOk(interpreter, subscription));
    int replacementCalls = 0;
    // Replaces the callback after subscribing, which has no effect on the connection already made:
    // the change reaches seen once and the counter stays 0. Callbacks therefore have to be set
    // before subscribe is called.
    subscription->setNonListPropertyCallback([&](std::string, Getter) { ++replacementCalls; });
    world.volume->change(1);
    EXPECT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(replacementCalls, 0);
}

TEST(Subscription, IntermediateStepsReceiveTheirParameters) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    // "dial" with one text returns a scalar, so the watched piece has no reflector to run on;
    // without the parameter the walk would stop at the overload message instead.
    auto subscription = std::make_shared<Subscription>("Calls/dial/Volume", "label");
    // Parameters are attached by step name and must be in place before subscribe, which executes
    // "dial" during the walk.
    subscription->addParameterToMethod("dial", stringParameter("1"));
    auto result = interpreter.subscribe(subscription);
    // Failing is the expected result, and the message tells how far the walk came: it names
    // Volume, so "dial" was found, accepted its text and returned.
    EXPECT_EQ(result->getErrorMessage(),
              "Cannot execute method or property \"Volume\", because the ReturnValue of the "
              "previous Method or Property has no Reflector (is not an UnifiedBusinessObject).");
}

TEST(Subscription, NotificationRunsOnTheThreadThatFires) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    // Fulfilled inside the callback, so the property may change just once: a second set_value
    // would throw. It is declared before the connection and so outlives it.
    std::promise<std::thread::id> notifiedOn;
    auto subscription = std::make_shared<Subscription>(
        "Calls/Volume", "threaded",
        [&](std::string, Getter) { notifiedOn.set_value(std::this_thread::get_id()); }, nullptr,
        nullptr, nullptr);
    Connection connection(subscribeOk(interpreter, subscription));
    std::thread firing([&] { world.volume->change(3); });
    // Read before join, because a joined thread object no longer has the id.
    const std::thread::id firingId = firing.get_id();
    firing.join();
    auto future = notifiedOn.get_future();
    // The wait is bounded so that a missing notification fails the test instead of hanging it at
    // get.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(future.get(), firingId);
}

TEST(Subscription, AccessorsHandBackWhatWasSet) {
    // Each callback adds its own power of ten, so the sum shows which ones ran. 1111 means one
    // call of each; if the object-list accessor handed back the basic-list callback, it would be
    // 1021.
    int hits = 0;
    Subscription subscription(
        "S/P", "id", [&](std::string, Getter) { hits += 1; },
        [&](std::string, Getter, bool, int, int) { hits += 10; },
        [&](std::string, Getter, bool, int, int) { hits += 100; },
        [&](std::string, Getter, bool, int, int, int) { hits += 1000; });
    EXPECT_EQ(subscription.getFriendlyIdentifier(), "id");
    EXPECT_EQ(subscription.getLastMethod(), "P");
    subscription.getNonListPropertyCallback()("id", nullptr);
    subscription.getBasicListPropertyCallback()("id", nullptr, true, 0, 0);
    subscription.getObjectListPropertyCallback()("id", nullptr, true, 0, 0);
    subscription.getMutableObjectListPropertyCallback()("id", nullptr, true, 0, 0, 0);
    EXPECT_EQ(hits, 1111);

    // Made without callbacks, so each accessor returns an empty one that tests false; a caller has
    // to check it before use.
    Subscription bare("S/P", "id");
    EXPECT_FALSE(bare.getNonListPropertyCallback());
    EXPECT_FALSE(bare.getBasicListPropertyCallback());
    EXPECT_FALSE(bare.getObjectListPropertyCallback());
    EXPECT_FALSE(bare.getMutableObjectListPropertyCallback());
}

}  // namespace
}  // namespace interpretertest
