// Tests of AccessGuard: a service's update-access check against the services
// dispatcher.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "framework/AccessGuard.h"
#include "framework/DispatcherAccessExceptionImpl.h"
#include "framework/ServicesDispatcher.h"

using namespace PlexaUnified;
using namespace std::chrono_literals;

namespace {

// What check(name, enforce) does: "" when it returned, else the refused name.
std::string outcome(const AccessGuard& guard, const std::string& name, bool enforce) {
    // Turning a refusal into text lets one comparison cover both the verdict and the name. Other
    // exceptions pass through and fail the test.
    try {
        guard.check(name, enforce);
        return "";
    } catch (DispatcherAccessException& e) {
        return "refused " + e.getName();
    }
}

TEST(AccessGuard, EnforcedOnlyOffTheDispatcherThread) {
    auto dispatcher = std::make_shared<ServicesDispatcher>();
    const AccessGuard guard(dispatcher);
    const AccessGuard copy = guard;
    const AccessGuard none(nullptr);

    // The thread that created the dispatcher counts as its dispatcher thread until a reset, so the
    // enforced check passes here.
    EXPECT_EQ(outcome(guard, "serviceList", true), "");
    EXPECT_EQ(outcome(copy, "serviceList", false), "");
    EXPECT_EQ(outcome(none, "serviceList", false), "");
    // Without a dispatcher no thread qualifies, so enforcement refuses even this one.
    EXPECT_EQ(outcome(none, "serviceList", true), "refused serviceList");

    auto worker = std::async(std::launch::async, [&] {
        return std::vector<std::string>{outcome(guard, "serviceList", true),
                                        outcome(copy, "x", true), outcome(guard, "x", false),
                                        outcome(none, "x", false)};
    });
    ASSERT_EQ(worker.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(worker.get(), (std::vector<std::string>{"refused serviceList", "refused x", "", ""}));
}

TEST(AccessGuard, FollowsTheDispatcherThreadAfterReset) {
    auto dispatcher = std::make_shared<ServicesDispatcher>();
    AccessGuard guard(dispatcher);
    auto b = std::async(std::launch::async, [&] {
        // Makes the worker the dispatcher thread. `guard` was built before that, so its passing
        // shows that it asks the dispatcher at each check instead of remembering a thread.
        dispatcher->resetDispatcherThread();
        return outcome(guard, "x", true);
    });
    ASSERT_EQ(b.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(b.get(), "");
    // The role has moved to the worker, so the creating thread is now refused.
    EXPECT_EQ(outcome(guard, "x", true), "refused x");

    // Only `moved` is used from here on; it keeps refusing because it took over the same
    // dispatcher.
    AccessGuard moved(std::move(guard));
    EXPECT_EQ(outcome(moved, "y", true), "refused y");
}

}  // namespace
