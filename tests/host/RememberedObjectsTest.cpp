// RememberedObjects: GUIDs kept while remembered, the bounded policy, and reports of what went.
#include "host/RememberedObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FixtureWorld.h"

namespace hosttest {
namespace {

using namespace PlexaUnified;
using Retention = ObjectLifetimePolicy::Retention;
using WhenFull = ObjectLifetimePolicy::WhenFull;

std::shared_ptr<UnifiedBusinessObject> object(const std::string& guid) {
    return std::make_shared<interpretertest::FixtureObject>(guid, "HostTestObject");
}

struct Forgotten {
    std::vector<std::string> guids;
    void attach(RememberedObjects& objects) {
        objects.onForgotten([this](const std::vector<std::string>& gone) {
            guids.insert(guids.end(), gone.begin(), gone.end());
        });
    }
};

TEST(RememberedObjects, AnObjectIsFoundByItsGuidWhileItLives) {
    RememberedObjects objects;
    Forgotten forgotten;
    forgotten.attach(objects);
    auto a = object("a");
    auto remembered = objects.remember(a);
    ASSERT_TRUE(remembered.ok());
    EXPECT_EQ(remembered.value, "a");
    EXPECT_EQ(objects.find("a"), a);
    EXPECT_EQ(objects.find("b"), nullptr);

    a.reset();  // WhileAlive: the table does not keep it
    EXPECT_EQ(objects.find("a"), nullptr);
    EXPECT_EQ(objects.prune(), 1u);
    EXPECT_EQ(forgotten.guids, std::vector<std::string>{"a"});
    EXPECT_EQ(objects.prune(), 0u) << "reported once";

    EXPECT_EQ(objects.remember(nullptr).kind, HostOutcomeKind::ObjectNotFound);
}

TEST(RememberedObjects, HeldObjectsStayUntilForgotten) {
    RememberedObjects objects({.capacity = 8, .retention = Retention::Held});
    Forgotten forgotten;
    forgotten.attach(objects);
    objects.remember(object("a"));
    EXPECT_NE(objects.find("a"), nullptr);
    EXPECT_TRUE(objects.forget("a"));
    EXPECT_FALSE(objects.forget("a"));
    EXPECT_EQ(objects.find("a"), nullptr);
    EXPECT_EQ(forgotten.guids, std::vector<std::string>{"a"});
}

TEST(RememberedObjects, AFullTableRefusesAndKeepsEveryRememberedGuid) {
    RememberedObjects objects({.capacity = 2, .retention = Retention::Held});
    Forgotten forgotten;
    forgotten.attach(objects);
    ASSERT_TRUE(objects.remember(object("a")).ok());
    ASSERT_TRUE(objects.remember(object("b")).ok());
    EXPECT_EQ(objects.remember(object("c")).kind, HostOutcomeKind::CapacityExceeded);
    EXPECT_TRUE(objects.remember(object("a")).ok()) << "remembering again needs no room";
    EXPECT_NE(objects.find("a"), nullptr);
    EXPECT_NE(objects.find("b"), nullptr);
    EXPECT_TRUE(forgotten.guids.empty());
}

TEST(RememberedObjects, AListIsRememberedWholeOrNotAtAll) {
    RememberedObjects objects({.capacity = 3, .retention = Retention::Held});
    objects.remember(object("a"));
    auto tooMany = objects.rememberAll({object("x"), object("y"), object("z")});
    EXPECT_EQ(tooMany.kind, HostOutcomeKind::CapacityExceeded);
    EXPECT_EQ(objects.size(), 1u) << "nothing of a refused list is kept";
    EXPECT_EQ(objects.find("x"), nullptr);

    auto fits = objects.rememberAll({object("a"), object("x"), object("y")});
    ASSERT_TRUE(fits.ok());
    EXPECT_EQ(fits.value, (std::vector<std::string>{"a", "x", "y"}));
    EXPECT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects.rememberAll({object("p"), nullptr}).kind, HostOutcomeKind::ObjectNotFound);
}

TEST(RememberedObjects, ObjectsThatAreGoneMakeRoomBeforeARefusal) {
    RememberedObjects objects({.capacity = 2});
    Forgotten forgotten;
    forgotten.attach(objects);
    auto a = object("a");
    auto b = object("b");
    objects.remember(a);
    objects.remember(b);
    a.reset();
    auto c = object("c");
    EXPECT_TRUE(objects.remember(c).ok());
    EXPECT_EQ(forgotten.guids, std::vector<std::string>{"a"});
}

TEST(RememberedObjects, EvictOldestMakesRoomAndReportsTheEvicted) {
    RememberedObjects objects(
        {.capacity = 2, .retention = Retention::Held, .whenFull = WhenFull::EvictOldest});
    Forgotten forgotten;
    forgotten.attach(objects);
    objects.remember(object("a"));
    objects.remember(object("b"));
    ASSERT_TRUE(objects.remember(object("c")).ok());
    EXPECT_EQ(forgotten.guids, std::vector<std::string>{"a"});
    EXPECT_EQ(objects.find("a"), nullptr);
    EXPECT_NE(objects.find("c"), nullptr);
    // A list larger than the capacity is refused even when evicting.
    EXPECT_EQ(objects.rememberAll({object("x"), object("y"), object("z")}).kind,
              HostOutcomeKind::CapacityExceeded);
}

TEST(RememberedObjects, SnapshotHoldsTheLiveObjectsForParameterParsing) {
    RememberedObjects objects;
    auto a = object("a");
    objects.remember(a);
    objects.remember(object("gone"));
    auto map = objects.snapshot();
    ASSERT_EQ(map->size(), 1u);
    EXPECT_EQ(map->at("a"), a);
}

TEST(RememberedObjects, ConcurrentHostsRememberAndForgetSafely) {
    RememberedObjects objects({.capacity = 64, .retention = Retention::Held});
    std::atomic<std::size_t> reported{0};
    objects.onForgotten([&reported](const std::vector<std::string>& gone) {
        reported += gone.size();  // called on the forgetting threads, outside the table's lock
    });
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    std::vector<int> refused(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                const std::string guid = std::to_string(t) + ":" + std::to_string(i);
                if (!objects.remember(object(guid)).ok()) {
                    ++refused[t];
                    continue;
                }
                if (objects.find(guid) == nullptr || !objects.forget(guid))
                    ADD_FAILURE() << guid;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(objects.size(), 0u);
    EXPECT_EQ(refused, std::vector<int>(kThreads, 0)) << "at most four are held at once";
    EXPECT_EQ(reported.load(), static_cast<std::size_t>(kThreads * kRounds));
}

}  // namespace
}  // namespace hosttest
