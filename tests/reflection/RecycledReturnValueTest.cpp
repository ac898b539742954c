// Tests of results made in recycled blocks (TypedReturnValue<T>::make).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/TypedReturnValue.h"

namespace PlexaUnified {
namespace {

using ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString;

// More results than a thread keeps spare blocks for, so reuse and the overflow path both run.
constexpr int kMany = 300;

TEST(RecycledReturnValue, ReadsAsTheSameValueMadeWithMakeShared) {
    const std::string longText(100, 'x');  // beyond the small-string buffer
    struct Case {
        std::shared_ptr<ReturnValue> recycled;
        std::shared_ptr<ReturnValue> plain;
    };
    const Case cases[] = {
        {TypedReturnValue<int>::make("int", -7),
         std::make_shared<TypedReturnValue<int>>("int", -7)},
        {TypedReturnValue<Long>::make("long", Long(5)),
         std::make_shared<TypedReturnValue<Long>>("long", Long(5))},
        {TypedReturnValue<bool>::make("bool", true),
         std::make_shared<TypedReturnValue<bool>>("bool", true)},
        {TypedReturnValue<std::string>::make("string", longText),
         std::make_shared<TypedReturnValue<std::string>>("string", longText)},
        {TypedReturnValue<std::wstring>::make("wstring", L"w\u00e9"),
         std::make_shared<TypedReturnValue<std::wstring>>("wstring", L"w\u00e9")},
        {TypedReturnValue<plexa::SecureString>::make("SecureString", plexa::SecureString("pw")),
         std::make_shared<TypedReturnValue<plexa::SecureString>>("SecureString",
                                                                 plexa::SecureString("pw"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain->getReturnType());
        EXPECT_EQ(c.recycled->getReturnType(), c.plain->getReturnType());
        EXPECT_FALSE(c.recycled->isList());
        EXPECT_EQ(c.recycled->getReflector(), nullptr);
        EXPECT_EQ(GetReturnValueAsString(c.recycled), GetReturnValueAsString(c.plain));
        EXPECT_EQ(typeid(*c.recycled), typeid(*c.plain));
    }
}

TEST(RecycledReturnValue, LiveResultsNeverShareABlock) {
    std::vector<std::shared_ptr<TypedReturnValue<int>>> live;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kMany; ++i)
            live.push_back(TypedReturnValue<int>::make("int", round * kMany + i));
        // Release every other one, so the next round reuses blocks between live ones.
        for (std::size_t i = 0; i < live.size(); i += 2)
            live[i].reset();
    }
    int checked = 0;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kMany; ++i) {
            const auto& value = live[static_cast<std::size_t>(round * kMany + i)];
            if (!value)
                continue;
            EXPECT_EQ(value->getReturnValue(), round * kMany + i);
            ++checked;
        }
    EXPECT_GT(checked, kMany);
}

TEST(RecycledReturnValue, AWeakHandleKeepsTheCountsUntilItGoes) {
    auto value = TypedReturnValue<int>::make("int", 3);
    std::weak_ptr<TypedReturnValue<int>> weak = value;
    value.reset();
    auto other = TypedReturnValue<int>::make("int", 4);  // may take a spare block, not this one
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(weak.lock(), nullptr);
    EXPECT_EQ(other->getReturnValue(), 4);
}

// Results cross threads both ways and outlive the thread that made them; the blocks a thread
// kept are freed when it ends (the leak checker and the thread sanitizer watch this test).
TEST(RecycledReturnValue, ResultsOutliveAndCrossTheThreadsThatMadeOrReleasedThem) {
    std::vector<std::shared_ptr<TypedReturnValue<std::string>>> fromWorker;
    std::thread maker([&] {
        for (int i = 0; i < kMany; ++i)
            fromWorker.push_back(
                TypedReturnValue<std::string>::make("string", "value " + std::to_string(i)));
        // Some made and released here, so the thread ends holding spare blocks.
        for (int i = 0; i < kMany; ++i)
            TypedReturnValue<int>::make("int", i);
    });
    maker.join();
    for (int i = 0; i < kMany; ++i)
        EXPECT_EQ(fromWorker[static_cast<std::size_t>(i)]->getReturnValue(),
                  "value " + std::to_string(i));

    std::vector<std::shared_ptr<TypedReturnValue<int>>> fromMain;
    for (int i = 0; i < kMany; ++i)
        fromMain.push_back(TypedReturnValue<int>::make("int", i));
    std::thread releaser([&] {
        fromMain.clear();
        fromWorker.clear();
    });
    releaser.join();
    EXPECT_TRUE(fromMain.empty());
    // The blocks released on the other thread were that thread's; this one still makes results.
    EXPECT_EQ(TypedReturnValue<int>::make("int", 9)->getReturnValue(), 9);
}

// A block remembers the spare list of the thread that handed it out; an ended thread's list
// serves a later thread. Results of an ended thread, released by the thread that now holds its
// list, by another one and by one that has made nothing, stay intact and free of races (the
// thread sanitizer watches this test).
TEST(RecycledReturnValue, ResultsOfAnEndedThreadMeetTheThreadThatTookOverItsList) {
    std::vector<std::shared_ptr<TypedReturnValue<std::string>>> early;
    std::thread first([&] {
        for (int i = 0; i < kMany; ++i)
            early.push_back(
                TypedReturnValue<std::string>::make("string", "early " + std::to_string(i)));
    });
    first.join();
    std::thread second([&] {
        // Takes a list (most likely the first thread's), then releases half of the early
        // results into it and makes new ones from it.
        std::vector<std::shared_ptr<TypedReturnValue<int>>> own;
        for (int i = 0; i < kMany; ++i)
            own.push_back(TypedReturnValue<int>::make("int", i));
        for (int i = 0; i < kMany / 2; ++i) {
            EXPECT_EQ(early[static_cast<std::size_t>(i)]->getReturnValue(),
                      "early " + std::to_string(i));
            early[static_cast<std::size_t>(i)].reset();
        }
        for (int i = 0; i < kMany; ++i)
            EXPECT_EQ(own[static_cast<std::size_t>(i)]->getReturnValue(), i);
    });
    second.join();
    for (int i = kMany / 2; i < kMany; ++i)
        EXPECT_EQ(early[static_cast<std::size_t>(i)]->getReturnValue(),
                  "early " + std::to_string(i));
    std::thread third([&] { early.resize(kMany * 3 / 4); });  // has made nothing
    third.join();
    early.clear();
    EXPECT_EQ(TypedReturnValue<int>::make("int", 9)->getReturnValue(), 9);
}

}  // namespace
}  // namespace PlexaUnified
