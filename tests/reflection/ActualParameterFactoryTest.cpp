// Tests of the process-wide parameter-factory registry. The registry is never emptied, so every
// test registers under names of its own.
#include "reflection/ActualParameterFactory.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "ReflectionTestDoubles.h"
#include "reflection/ActualParameter.h"

namespace PlexaUnified {
namespace {

// Registers small factories under text names and checks what the lookups give back. textParameter
// serves as a factory that wraps the text it receives in a string parameter, and valueOf casts a
// lookup's result back to read that text, so a test can tell which factory ran and with what
// input. Each kind of parameter has its own pair of add and get calls, and a test registers before
// it looks up.
std::shared_ptr<FormalParameter> textParameter(const std::string& value) {
    return std::make_shared<ActualParameter<std::string>>("plugin", "p", value);
}

std::string valueOf(const std::shared_ptr<FormalParameter>& parameter) {
    auto typed = std::dynamic_pointer_cast<ActualParameter<std::string>>(parameter);
    return typed ? typed->getParameterValue() : "<none>";
}

// Nothing here registers "APF.Never", so each lookup must miss. A miss is reported as a null
// handle, not as an exception, and the null maps passed for objects and callbacks do not change
// that.
TEST(ActualParameterFactory, UnregisteredNamesGiveEmptyHandles) {
    using F = ActualParameterFactory;
    EXPECT_EQ(F::GetActualParameterForEnum("APF.Never", "v"), nullptr);
    EXPECT_EQ(F::GetActualParameterForListOfEnum("APF.Never", "v"), nullptr);
    EXPECT_EQ(F::GetActualParameterForStruct("APF.Never", "v"), nullptr);
    EXPECT_EQ(F::GetActualParameterForListOfStruct("APF.Never", "v"), nullptr);
    EXPECT_EQ(F::GetActualParameterForUnifiedBusinessObject("APF.Never", "v", nullptr), nullptr);
    EXPECT_EQ(F::GetActualParameterForListOfUnifiedBusinessObject("APF.Never", "v", nullptr),
              nullptr);
    EXPECT_EQ(F::GetActualParameterForCallback("APF.Never", "v", nullptr), nullptr);
    EXPECT_EQ(F::GetActualParameterForListOfCallback("APF.Never", "v", nullptr), nullptr);
    EXPECT_EQ(F::GetActualParameterForNullUnifiedBusinessObject("APF.Never"), nullptr);
}

// One name is registered as an enum and another as a list of enums, then both are looked up both
// ways. If the two kinds shared a map, the crossed lookups would find textParameter and return a
// parameter instead of null.
TEST(ActualParameterFactory, EnumAndListOfEnumAreSeparateMaps) {
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum("APF.OnlyEnum", textParameter);
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfEnum("APF.OnlyList",
                                                                         textParameter);

    EXPECT_EQ(valueOf(ActualParameterFactory::GetActualParameterForEnum("APF.OnlyEnum", "Away")),
              "Away");
    EXPECT_EQ(ActualParameterFactory::GetActualParameterForListOfEnum("APF.OnlyEnum", "Away"),
              nullptr);
    // The list factory receives the whole text: "A;B" comes back unsplit, so the registry does no
    // splitting itself.
    EXPECT_EQ(
        valueOf(ActualParameterFactory::GetActualParameterForListOfEnum("APF.OnlyList", "A;B")),
        "A;B");
    EXPECT_EQ(ActualParameterFactory::GetActualParameterForEnum("APF.OnlyList", "A;B"), nullptr);
}

// Both lambdas are registered under "APF.Last", and a lookup with "x" must give "second x". The
// count of 0 adds that the earlier factory is replaced, not called with its result thrown away.
TEST(ActualParameterFactory, TheLastRegistrationWinsAndNamesAreCaseSensitive) {
    int firstCalls = 0;
    ActualParameterFactory::AddActualParameterFactoryMethodForStruct(
        "APF.Last", [&](std::string v) {
            ++firstCalls;
            return textParameter("first " + v);
        });
    ActualParameterFactory::AddActualParameterFactoryMethodForStruct(
        "APF.Last", [](std::string v) { return textParameter("second " + v); });

    EXPECT_EQ(valueOf(ActualParameterFactory::GetActualParameterForStruct("APF.Last", "x")),
              "second x");
    EXPECT_EQ(ActualParameterFactory::GetActualParameterForStruct("apf.last", "x"), nullptr);
    EXPECT_EQ(firstCalls, 0);
}

// This kind of factory takes no text and no map, so the lookup passes only the name. The count of
// 1 shows that registering does not run the factory and that one lookup runs it once.
TEST(ActualParameterFactory, NullFactoryIsCalledWithoutArguments) {
    int calls = 0;
    ActualParameterFactory::AddActualParameterFactoryMethodForNullUnifiedBusinessObject(
        "APF.Contact", [&calls] {
            ++calls;
            return textParameter("null contact");
        });
    EXPECT_EQ(valueOf(ActualParameterFactory::GetActualParameterForNullUnifiedBusinessObject(
                  "APF.Contact")),
              "null contact");
    EXPECT_EQ(calls, 1);
}

// Each factory stores the map handle it was given. Comparing shared pointers compares addresses,
// so the checks demand the caller's own map; as both maps are empty, comparing contents would not
// reveal a copy.
TEST(ActualParameterFactory, ObjectAndCallbackFactoriesReceiveTheMapHandles) {
    auto objects =
        std::make_shared<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>();
    auto callbacks = std::make_shared<std::map<std::string, std::shared_ptr<UnifiedCallback>>>();
    ActualParameterFactory::ObjectMap seenObjects;
    ActualParameterFactory::CallbackMap seenCallbacks;
    ActualParameterFactory::AddActualParameterFactoryMethodForUnifiedBusinessObject(
        "APF.Obj", [&](std::string v, ActualParameterFactory::ObjectMap m) {
            seenObjects = m;
            return textParameter(v);
        });
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfCallback(
        "APF.Cb", [&](std::string v, ActualParameterFactory::CallbackMap m) {
            seenCallbacks = m;
            return textParameter(v);
        });

    EXPECT_EQ(valueOf(ActualParameterFactory::GetActualParameterForUnifiedBusinessObject(
                  "APF.Obj", "k", objects)),
              "k");
    EXPECT_EQ(valueOf(ActualParameterFactory::GetActualParameterForListOfCallback("APF.Cb", "a;b",
                                                                                  callbacks)),
              "a;b");
    EXPECT_EQ(seenObjects, objects);
    EXPECT_EQ(seenCallbacks, callbacks);
    // "APF.Obj" was registered for single objects only, so the list lookup under the same name
    // must miss even with a valid map.
    EXPECT_EQ(ActualParameterFactory::GetActualParameterForListOfUnifiedBusinessObject(
                  "APF.Obj", "k", objects),
              nullptr);
}

// An empty function still counts as a registration. The lookup therefore finds an entry and calls
// it, which makes std::function throw, where an unknown name would give null. The add itself
// stands outside EXPECT_THROW and must not throw.
TEST(ActualParameterFactory, AnEmptyFactoryThrowsBadFunctionCall) {
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum("APF.EmptyFn", nullptr);
    EXPECT_THROW(ActualParameterFactory::GetActualParameterForEnum("APF.EmptyFn", "x"),
                 std::bad_function_call);
}

}  // namespace
}  // namespace PlexaUnified
