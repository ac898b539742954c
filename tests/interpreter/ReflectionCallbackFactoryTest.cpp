// ReflectionCallbackFactory and Interpreter::createReflectionCallback: lookup by type name.
#include "interpreter/ReflectionCallbackFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "interpreter/Interpreter.h"
#include "interpreter/ReflectionCallback.h"

namespace {

using PlexaUnified::Interpreter;
using PlexaUnified::ReflectionCallback;
using PlexaUnified::ReflectionCallbackFactory;

// Records the name its factory was given and a number chosen by the registration, so a test can
// tell which factory built it and what it was asked for.
class NamedCallback : public ReflectionCallback {
public:
    NamedCallback(std::string askedFor, int madeBy) : name(std::move(askedFor)), maker(madeBy) {}
    std::string name;
    int maker;
};

// Gives null both for an empty handle and for a callback of another type, so one null check
// afterwards covers both.
std::shared_ptr<NamedCallback> named(const std::shared_ptr<ReflectionCallback>& callback) {
    return std::dynamic_pointer_cast<NamedCallback>(callback);
}

// Holds no reflectors at all, which shows that callbacks are found through the factory and do not
// depend on any service.
Interpreter anInterpreter() {
    return Interpreter(std::make_shared<Interpreter::ReflectorMap>());
}

// Registrations are made through static functions and are not undone between tests, so each test
// uses names of its own. This one must not be registered anywhere in the executable.
TEST(ReflectionCallbackFactory, UnregisteredNameGivesAnEmptyHandle) {
    EXPECT_EQ(ReflectionCallbackFactory::GetReflectionCallback("CallbackTest.Never"), nullptr);
    EXPECT_EQ(anInterpreter().createReflectionCallback("CallbackTest.Never"), nullptr);
}

TEST(ReflectionCallbackFactory, LastRegistrationWinsAndLearnsTheNameAskedFor) {
    int firstCalls = 0;
    // The lambda refers to a local of this test. That holds only because the next registration
    // under the same name replaces it before the test ends.
    ReflectionCallbackFactory::AddCallbackFactoryMethodForCallback(
        "CallbackTest.Twice", [&](std::string name) {
            ++firstCalls;
            return std::make_shared<NamedCallback>(name, 1);
        });
    ReflectionCallbackFactory::AddCallbackFactoryMethodForCallback(
        "CallbackTest.Twice",
        [](std::string name) { return std::make_shared<NamedCallback>(name, 2); });

    // Looked up after both registrations: maker 2 proves that the later one replaced the earlier
    // one.
    auto direct = named(ReflectionCallbackFactory::GetReflectionCallback("CallbackTest.Twice"));
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->maker, 2);
    EXPECT_EQ(direct->name, "CallbackTest.Twice");

    auto viaInterpreter = named(anInterpreter().createReflectionCallback("CallbackTest.Twice"));
    ASSERT_NE(viaInterpreter, nullptr);
    EXPECT_EQ(viaInterpreter->maker, 2);
    EXPECT_NE(viaInterpreter, direct) << "each lookup calls the factory again";
    // Replaced means not called at all, neither by the direct lookup nor through the interpreter.
    EXPECT_EQ(firstCalls, 0);
}

// Only the exact spelling finds the factory, unlike the get and set prefixes in request paths,
// where letter case is ignored.
TEST(ReflectionCallbackFactory, NamesAreCaseSensitive) {
    ReflectionCallbackFactory::AddCallbackFactoryMethodForCallback(
        "CallbackTest.Case",
        [](std::string name) { return std::make_shared<NamedCallback>(name, 3); });
    EXPECT_NE(ReflectionCallbackFactory::GetReflectionCallback("CallbackTest.Case"), nullptr);
    EXPECT_EQ(ReflectionCallbackFactory::GetReflectionCallback("callbacktest.case"), nullptr);
    EXPECT_EQ(ReflectionCallbackFactory::GetReflectionCallback("CallbackTest.CASE"), nullptr);
}

TEST(ReflectionCallbackFactory, FactoryResultsAndFailuresPassThroughUnchanged) {
    // A registered factory may itself return an empty handle, so a caller cannot tell this case
    // from an unregistered name.
    ReflectionCallbackFactory::AddCallbackFactoryMethodForCallback(
        "CallbackTest.Empty", [](std::string) { return std::shared_ptr<ReflectionCallback>(); });
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void, which does not fit the factory signature.
    ReflectionCallbackFactory::AddCallbackFactoryMethodForCallback(
        "CallbackTest.Throws",
        [](std::string) -> std::shared_ptr<ReflectionCallback> { throw std::logic_error("no"); });
    // Registering an empty function is accepted; the std::bad_function_call comes only when the
    // name is looked up.
    ReflectionCallbackFactory::AddCallbackFactoryMethodForCallback("CallbackTest.Unset", nullptr);

    EXPECT_EQ(ReflectionCallbackFactory::GetReflectionCallback("CallbackTest.Empty"), nullptr);
    EXPECT_THROW(ReflectionCallbackFactory::GetReflectionCallback("CallbackTest.Throws"),
                 std::logic_error);
    EXPECT_THROW(anInterpreter().createReflectionCallback("CallbackTest.Unset"),
                 std::bad_function_call);
}

}  // namespace
