// Tests of the process-wide reflector registry. The registry is never emptied, so every test
// registers under names of its own.
#include "reflection/ReflectorFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "ReflectionTestDoubles.h"

namespace PlexaUnified {
namespace {

using plexatest::FakeBusinessObject;
using plexatest::FakeCallback;
using plexatest::ScriptedReflector;

// Exercises registration and lookup in the static ReflectorFactory, which keeps business objects,
// callbacks, enums and structs apart. Each test that registers factories does so under its own
// name prefix, then checks the returned handle, the argument that reached the factory or the
// exception that came out. Several registered lambdas capture locals by reference and stay
// registered when their test ends, so their names must not be looked up from another test.
TEST(ReflectorFactory, UnregisteredNamesGiveEmptyHandles) {
    int calls = 0;
    // Registers a near match for the lookups below, so that a miss is a real miss and not just the
    // result of an empty registry.
    ReflectorFactory::AddReflectorFactoryMethodForEnum("RF.Unreg.Known", [&calls](std::string) {
        ++calls;
        return std::make_shared<ScriptedReflector>();
    });

    EXPECT_EQ(ReflectorFactory::GetReflector(
                  std::make_shared<FakeBusinessObject>("RF.Unreg.Object", "1")),
              nullptr);
    EXPECT_EQ(
        ReflectorFactory::GetReflectorForCallback(std::make_shared<FakeCallback>("RF.Unreg.Cb")),
        nullptr);
    EXPECT_EQ(ReflectorFactory::GetReflectorForEnum("RF.Unreg.Other", "A"), nullptr);
    EXPECT_EQ(ReflectorFactory::GetReflectorForStruct("RF.Unreg.Known", nullptr),
              nullptr);  // other map
    EXPECT_EQ(ReflectorFactory::GetReflectorForEnum("rf.unreg.known", "A"),
              nullptr);  // letter case
    // Still 0 after five lookups: neither the struct request for the same name nor the lower-case
    // spelling fell through to the enum factory.
    EXPECT_EQ(calls, 0);
}

// A null handle has no interface name to read, so the lookup must answer null before it
// dereferences anything.
TEST(ReflectorFactory, EmptyHandlesGiveEmptyHandles) {
    EXPECT_EQ(ReflectorFactory::GetReflector(nullptr), nullptr);
    EXPECT_EQ(ReflectorFactory::GetReflectorForCallback(nullptr), nullptr);
}

TEST(ReflectorFactory, ObjectsAreFoundByInterfaceNameAndHandedToTheFactory) {
    auto reflector = std::make_shared<ScriptedReflector>();
    std::shared_ptr<UnifiedBusinessObject> seen;
    ReflectorFactory::AddReflectorFactoryMethod("RF.Find.Contact",
                                                [&](std::shared_ptr<UnifiedBusinessObject> o) {
                                                    // Keeps the argument so that the test can confirm
                                                    // the factory received the very object that was
                                                    // looked up.
                                                    seen = o;
                                                    return reflector;
                                                });
    auto contact = std::make_shared<FakeBusinessObject>("RF.Find.Contact", "7");

    EXPECT_EQ(ReflectorFactory::GetReflector(contact), reflector);
    // Comparing shared pointers compares addresses, so an equal but copied object would fail here.
    EXPECT_EQ(seen, contact);
}

TEST(ReflectorFactory, CallbacksEnumsAndStructsReachTheirFactories) {
    auto reflector = std::make_shared<ScriptedReflector>();
    std::shared_ptr<UnifiedCallback> seenCallback;
    std::string seenValue;
    std::shared_ptr<void> seenData;
    ReflectorFactory::AddReflectorFactoryMethodForCallback("RF.Reach.Cb",
                                                           [&](std::shared_ptr<UnifiedCallback> c) {
                                                               seenCallback = c;
                                                               return reflector;
                                                           });
    ReflectorFactory::AddReflectorFactoryMethodForEnum("RF.Reach.Enum", [&](std::string v) {
        seenValue = v;
        return reflector;
    });
    ReflectorFactory::AddReflectorFactoryMethodForStruct("RF.Reach.Struct",
                                                         [&](std::shared_ptr<void> d) {
                                                             seenData = d;
                                                             return reflector;
                                                         });
    auto callback = std::make_shared<FakeCallback>("RF.Reach.Cb");
    // An int will do as struct data, because the handle is type-erased to shared_ptr<void> and
    // this factory only stores it. A factory that reads the data has to know the real type from
    // the name it was registered under.
    auto data = std::make_shared<int>(3);

    EXPECT_EQ(ReflectorFactory::GetReflectorForCallback(callback), reflector);
    EXPECT_EQ(ReflectorFactory::GetReflectorForEnum("RF.Reach.Enum", "Away"), reflector);
    EXPECT_EQ(ReflectorFactory::GetReflectorForStruct("RF.Reach.Struct", data), reflector);
    EXPECT_EQ(seenCallback, callback);
    EXPECT_EQ(seenValue, "Away");
    EXPECT_EQ(seenData, data);
}

// A repeated name replaces the earlier factory, the opposite of the property table, where the
// first entry stays.
TEST(ReflectorFactory, TheLastRegistrationWins) {
    auto first = std::make_shared<ScriptedReflector>();
    auto second = std::make_shared<ScriptedReflector>();
    int firstCalls = 0;
    ReflectorFactory::AddReflectorFactoryMethodForEnum("RF.Last", [&](std::string) {
        ++firstCalls;
        return first;
    });
    ReflectorFactory::AddReflectorFactoryMethodForEnum("RF.Last",
                                                       [&](std::string) { return second; });

    EXPECT_EQ(ReflectorFactory::GetReflectorForEnum("RF.Last", "x"), second);
    // Shows that the replaced factory is not even tried before the newer one.
    EXPECT_EQ(firstCalls, 0);
}

TEST(ReflectorFactory, FactoryFailuresReachTheCaller) {
    // Registering a null function succeeds; the failure surfaces at lookup, when the empty
    // std::function is called.
    ReflectorFactory::AddReflectorFactoryMethodForEnum("RF.Fail.Empty", nullptr);
    // The lambda needs its explicit return type: a body that only throws would deduce void, which
    // does not convert to the registered function type.
    ReflectorFactory::AddReflectorFactoryMethodForStruct(
        "RF.Fail.Throws",
        [](std::shared_ptr<void>) -> std::shared_ptr<Reflector> { throw std::logic_error("x"); });
    ReflectorFactory::AddReflectorFactoryMethodForEnum("RF.Fail.Null",
                                                       [](std::string) { return nullptr; });

    EXPECT_THROW(ReflectorFactory::GetReflectorForEnum("RF.Fail.Empty", "x"),
                 std::bad_function_call);
    // The null data handle still reaches the factory, as the exception shows, whereas a null
    // object or callback is answered without one.
    EXPECT_THROW(ReflectorFactory::GetReflectorForStruct("RF.Fail.Throws", nullptr),
                 std::logic_error);
    // A factory that returns null looks the same to the caller as a name that was not registered.
    EXPECT_EQ(ReflectorFactory::GetReflectorForEnum("RF.Fail.Null", "x"), nullptr);
}

}  // namespace
}  // namespace PlexaUnified
