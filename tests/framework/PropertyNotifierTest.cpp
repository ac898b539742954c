// Tests of PropertyNotifierImpl and its connections.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/PropertyNotifierImpl.h"

using namespace PlexaUnified;

namespace {

using Handle = std::weak_ptr<PropertyNotifierConnection>;

// The test keeps only weak handles, so it is the notifier that keeps the connections alive between
// firings. A firing does not use them up: two firings of two callbacks give 1, 2, 1, 2.
TEST(PropertyNotifier, FiresConnectedCallbacksInConnectingOrder) {
    PropertyNotifierImpl notifier;
    notifier.fire();  // nothing connected: nothing happens
    EXPECT_TRUE(notifier.isEmpty());

    std::vector<int> calls;
    Handle first = notifier.connect([&] { calls.push_back(1); });
    Handle second = notifier.connect([&] { calls.push_back(2); });
    EXPECT_FALSE(notifier.isEmpty());
    EXPECT_TRUE(first.lock()->connected());

    notifier.fire();
    notifier.fire();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2}));
}

TEST(PropertyNotifier, DisconnectedHandleExpiresAndStopsFiring) {
    PropertyNotifierImpl notifier;
    int calls = 0;
    Handle handle = notifier.connect([&] { ++calls; });
    {
        // The strong pointer lives only in this inner block. Held any longer, it would keep the
        // connection alive and the expiry check at the end would fail.
        auto connection = handle.lock();
        ASSERT_TRUE(connection);
        connection->disconnect();
        EXPECT_FALSE(connection->connected());
        connection->disconnect();  // a second disconnect is harmless
    }
    notifier.fire();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(notifier.isEmpty());
    EXPECT_TRUE(handle.expired());
}

TEST(PropertyNotifier, DisconnectDuringFiringSkipsThatCallbackAtOnce) {
    PropertyNotifierImpl notifier;
    std::vector<std::string> calls;
    Handle second;
    // The callback captures second by reference because that handle is still empty here and is
    // assigned only after this connect returns. By the time of firing it names the next connection
    // in line.
    Handle first = notifier.connect([&] {
        calls.push_back("first");
        if (auto c = second.lock())
            c->disconnect();
    });
    second = notifier.connect([&] { calls.push_back("second"); });
    // Dropping the returned handle does not disconnect the callback, since the handle is weak and
    // owns nothing.
    notifier.connect([&] { calls.push_back("third"); });

    notifier.fire();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_TRUE(second.expired());
}

TEST(PropertyNotifier, CallbackMayDisconnectItselfWhileRunning) {
    PropertyNotifierImpl notifier;
    int calls = 0;
    Handle self;
    // The handle is declared first and captured by reference, so the callback can find its own
    // connection once connect has returned and filled it in.
    self = notifier.connect([&] {
        ++calls;
        if (auto c = self.lock())
            c->disconnect();
    });
    notifier.fire();
    // The second firing finds no connection left, so the count stays at 1.
    notifier.fire();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(self.expired());
}

TEST(PropertyNotifier, ConnectDuringFiringWaitsForTheNextFiring) {
    PropertyNotifierImpl notifier;
    std::vector<std::string> calls;
    bool connectedLate = false;
    notifier.connect([&] {
        calls.push_back("outer");
        // The flag limits the test to one late callback. Without it, each firing would connect
        // another one.
        if (!connectedLate) {
            connectedLate = true;
            notifier.connect([&] { calls.push_back("late"); });
        }
    });
    notifier.fire();
    // The first firing covers only what was connected when it began, so the late callback is
    // absent here and follows the outer one in the next firing.
    EXPECT_EQ(calls, (std::vector<std::string>{"outer"}));
    notifier.fire();
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "outer", "late"}));
}

TEST(PropertyNotifier, HandlesExpireWithTheNotifier) {
    Handle a, b;
    {
        auto notifier = std::make_shared<PropertyNotifierImpl>();
        a = notifier->connect([] {});
        b = notifier->connect([] {});
        EXPECT_FALSE(a.expired());
    }
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(b.expired());
}

TEST(PropertyNotifier, CopiesShareTheConnections) {
    PropertyNotifierImpl original;
    int calls = 0;
    original.connect([&] { ++calls; });
    // Copying shares one connection list instead of duplicating it, so a callback connected
    // through either object runs when either fires: 1 + 10 = 11.
    PropertyNotifierImpl copy(original);
    copy.connect([&] { calls += 10; });
    original.fire();
    EXPECT_EQ(calls, 11);

    PropertyNotifierImpl assigned;
    assigned = original;
    // The assigned notifier joins the same list, so this firing adds another 11 and makes 22.
    assigned.fire();
    EXPECT_EQ(calls, 22);

    // The list outlives the original while a copy holds it.
    Handle handle;
    {
        PropertyNotifierImpl scoped;
        handle = scoped.connect([] {});
        // Assignment gives up the copy's share in the earlier list and takes one in this list,
        // which then survives the end of the block.
        copy = scoped;
    }
    EXPECT_FALSE(handle.expired());
}

TEST(PropertyNotifier, CallbackExceptionEndsTheFiring) {
    PropertyNotifierImpl notifier;
    std::vector<int> calls;
    notifier.connect([&] { calls.push_back(1); });
    notifier.connect([&] { throw std::runtime_error("callback failed"); });
    notifier.connect([&] { calls.push_back(3); });
    EXPECT_THROW(notifier.fire(), std::runtime_error);
    // The exception leaves fire at the second callback, so the third is not reached and 3 is
    // missing.
    EXPECT_EQ(calls, (std::vector<int>{1}));

    PropertyNotifierImpl withEmpty;
    // An empty function is accepted when connecting. It fails only when the firing calls it.
    withEmpty.connect(std::function<void()>());
    EXPECT_THROW(withEmpty.fire(), std::bad_function_call);
}

TEST(PropertyNotifierConnection, NeedsSharedOwnershipAndAList) {
    using Connection = PropertyNotifierImpl::Connection;
    auto list = std::make_shared<PropertyNotifierImpl::ConnectionList>();
    int calls = 0;

    // This connection lives on the stack without a shared_ptr owner. Joining or leaving a list
    // needs a shared pointer to itself, so both calls throw, while reading the flag and the
    // callback still works.
    Connection unowned([&] { ++calls; }, list);
    EXPECT_FALSE(unowned.connected());
    EXPECT_THROW(unowned.connect(), std::bad_weak_ptr);
    EXPECT_THROW(unowned.disconnect(), std::bad_weak_ptr);
    unowned.getFxn()();
    EXPECT_EQ(calls, 1);

    auto orphan = std::make_shared<Connection>([] {}, list);
    // This drops the last owner. The connections refer to their list only weakly, so they do not
    // keep it alive.
    list.reset();
    orphan->connect();  // the list is gone: nothing to join
    EXPECT_FALSE(orphan->connected());

    auto list2 = std::make_shared<PropertyNotifierImpl::ConnectionList>();
    auto connection = std::make_shared<Connection>([] {}, list2);
    connection->connect();
    EXPECT_TRUE(connection->connected());
    ASSERT_EQ(list2->size(), 1u);
    Connection copy(*connection);  // copies the flag, not the self reference
    EXPECT_TRUE(copy.connected());
    EXPECT_TRUE(copy.weak_from_this().expired());
    list2.reset();
    connection->disconnect();  // list gone: only the flag changes
    EXPECT_FALSE(connection->connected());
}

}  // namespace
