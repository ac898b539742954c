// TypeMap: the two-key registry of services and feature sets.
#include "framework/TypeMap.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/FeatureSet.h"

using PlexaUnified::FeatureSet;
using PlexaUnified::TypeMap;

namespace {

// The two keys are independent entries. After add("class First", 1, first), addById(1, second)
// changes only what id 1 finds, so the name and the id may lead to different objects. In the same
// way addByName creates no id entry.
TEST(TypeMap, AddStoresUnderBothKeysAndEachKeyReplacesOnItsOwn) {
    TypeMap<FeatureSet> map;
    auto first = std::make_shared<FeatureSet>();
    auto second = std::make_shared<FeatureSet>();
    map.add("class First", 1, first);
    EXPECT_EQ(map.get("class First"), first);
    EXPECT_EQ(map.get(1u), first);
    EXPECT_EQ(map.get("First"), nullptr);  // keys are taken as given
    EXPECT_EQ(map.get(2u), nullptr);

    map.addById(1, second);
    EXPECT_EQ(map.get(1u), second);
    EXPECT_EQ(map.get("class First"), first);
    map.addByName("class Second", second);
    EXPECT_EQ(map.get("class Second"), second);
    EXPECT_EQ(map.get(2u), nullptr);
}

TEST(TypeMap, ClearEmptiesBothMapsAndReleasesTheObjects) {
    TypeMap<FeatureSet> map;
    auto object = std::make_shared<FeatureSet>();
    std::weak_ptr<FeatureSet> watch = object;
    // The move hands over the test's only strong reference, so the weak pointer expires only if
    // clear() lets go of the object under both keys.
    map.add("class Object", 3, std::move(object));
    map.clear();
    EXPECT_EQ(map.get("class Object"), nullptr);
    EXPECT_EQ(map.get(3u), nullptr);
    EXPECT_TRUE(watch.expired());
}

TEST(TypeMap, RegistrationsAndLookupsFromManyThreadsAllLand) {
    TypeMap<FeatureSet> map;
    constexpr unsigned int kThreads = 4;
    constexpr unsigned int kPerThread = 200;
    std::atomic<int> misses{0};
    std::vector<std::thread> threads;
    for (unsigned int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (unsigned int i = 0; i < kPerThread; ++i) {
                // Gives each thread its own range: thread 0 has ids 0 to 199 and thread 3 has 600
                // to 799, so no registration replaces another.
                const unsigned int id = t * kPerThread + i;
                auto object = std::make_shared<FeatureSet>();
                map.add("class F" + std::to_string(id), id, object);
                if (map.get(id) != object || map.get("class F" + std::to_string(id)) != object)
                    ++misses;
                // At i = 199 the next id belongs to the following thread, and 799 wraps to 0. The
                // result is ignored, since that key may not be registered yet; the call only adds
                // a read that competes with the writes.
                map.get((id + 1) % (kThreads * kPerThread));  // another thread's key
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(misses.load(), 0);
    // After the joins all 800 ids must still be there, with both keys leading to one object.
    for (unsigned int id = 0; id < kThreads * kPerThread; ++id) {
        ASSERT_NE(map.get(id), nullptr) << id;
        EXPECT_EQ(map.get(id), map.get("class F" + std::to_string(id)));
    }
}

}  // namespace
