// Interpreter: request execution against a small reflected world, and the exact failure texts.
#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FixtureWorld.h"
#include "interpreter/Request.h"

namespace interpretertest {
namespace {

using Kind = InterpreterErrorKind;

struct FailureCase {
    const char* path;
    std::function<void(Request&)> attach;
    const char* message;
    Kind kind;
};

// Fills the attach slot of rows that run without parameters.
void none(Request&) {}

// Shared by two rows, since a parameter of the wrong type and one parameter too many are answered
// with the same text.
const char* const kVolumeTypeMessage =
    "The parameters entered for Property \"getVolume\" are not valid.  Only one parameter can be "
    "accepted to set the Property and the type must be \"int\".";

TEST(Interpreter, FailuresReportTheirExactMessage) {
    const std::vector<FailureCase> cases = {
        {"calls/count", none, "No Service called \"calls\" was found.", Kind::ServiceNotFound},
        {"Calls", none, "Method or Property is empty.", Kind::EmptyStep},
        {"Orphan/count", none, "No Service called \"Orphan\" was found.", Kind::ServiceNotFound},
        {"UnifiedBusinessObjectX/count", none,
         "No Service called \"UnifiedBusinessObjectX\" was found.", Kind::ServiceNotFound},
        {"Calls/count/Volume", none,
         "Cannot execute method or property \"Volume\", because the ReturnValue of the previous "
         "Method or Property has no Reflector (is not an UnifiedBusinessObject).",
         Kind::NoReflector},
        {"Calls/hangUp/Volume", none,
         "Cannot execute method or property \"Volume\", because the ReturnValue of the previous "
         "Method or Property has no Reflector (is not an UnifiedBusinessObject).",
         Kind::NoReflector},
        {"Calls/nothing/Volume", none,
         "Method or Property \"Volume\n cannot be called, because the method that executed "
         "previously failed to return a valid ReturnValue.",
         Kind::NoValue},
        {"Calls/getVolume",
         [](Request& r) { r.addParameterToMethod("getVolume", stringParameter("x")); },
         kVolumeTypeMessage, Kind::PropertyParametersRejected},
        {"Calls/getVolume",
         [](Request& r) {
             r.addParameterToMethod("getVolume", intParameter(1));
             r.addParameterToMethod("getVolume", intParameter(2));
         },
         kVolumeTypeMessage, Kind::PropertyParametersRejected},
        {"Calls/dial", [](Request& r) { r.addParameterToMethod("dial", intParameter(1)); },
         "The parameters entered for Method \"dial\" are not valid.  Either the type of one ore "
         "more parameters entered are not correct, or the number of parameters entered is not "
         "correct.",
         Kind::MethodParametersRejected},
        {"Calls/dial", none,
         "The parameters entered for Method \"dial\" are not valid.  Either the type of one ore "
         "more parameters entered are not correct, or the number of parameters entered is not "
         "correct.",
         Kind::MethodParametersRejected},
        {"Calls/redial", none, "No Method or Property named \"redial\" was found.",
         Kind::MemberNotFound},
        {"Calls/Hangup", none, "No Method or Property named \"Hangup\" was found.",
         Kind::MemberNotFound},
        {"Calls/getActiveCall/Volume", none, "No Method or Property named \"Volume\" was found.",
         Kind::MemberNotFound},
        {"Calls/getActiveCall/getRemote/Duration", none,
         "No Method or Property named \"Duration\" was found.", Kind::MemberNotFound},
        // The GUID lookup, each row passing the checks of the rows above it.
        {"UnifiedBusinessObject/Duration", none,
         "No parameters found for method 'UnifiedBusinessObject'", Kind::GuidParametersMissing},
        {"UnifiedBusinessObject/Duration",
         [](Request& r) {
             r.addParameterToMethod("UnifiedBusinessObject", stringParameter(kCallGuid));
             r.addParameterToMethod("UnifiedBusinessObject", stringParameter(kCallGuid));
         },
         "Insufficient number of parameters found for method 'UnifiedBusinessObject' passed",
         Kind::GuidParameterCount},
        {"UnifiedBusinessObject/Duration",
         [](Request& r) { r.addParameterToMethod("UnifiedBusinessObject", intParameter(7)); },
         "No GUID parameter found for UnifiedBusinessObject", Kind::GuidParameterNotText},
        {"UnifiedBusinessObject/Duration",
         [](Request& r) {
             r.addParameterToMethod("UnifiedBusinessObject", stringParameter("call-8"));
         },
         "No UnifiedBusinessObject found for GUID:call-8", Kind::ObjectNotFound},
        {"UnifiedBusinessObject/Duration",
         [](Request& r) {
             r.addParameterToMethod("UnifiedBusinessObject", stringParameter("unreflected"));
         },
         "No Reflector for given UnifiedBusinessObject was found.", Kind::ObjectReflectorMissing},
        {"UnifiedBusinessObject/Duration",
         [](Request& r) {
             r.addParameterToMethod("UnifiedBusinessObject", stringParameter("empty"));
         },
         "No Reflector for given UnifiedBusinessObject was found.", Kind::ObjectReflectorMissing},
    };

    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        auto request = std::make_shared<Request>(row.path);
        row.attach(*request);
        auto result = interpreter.execute(request);
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(result->isSuccess());
        EXPECT_EQ(result->getErrorMessage(), row.message);
        EXPECT_EQ(result->getErrorKind(), row.kind) << toString(result->getErrorKind());
        EXPECT_EQ(result->getResult(), nullptr);
    }
    EXPECT_EQ(world.volume->value(), 5) << "a rejected set must not change the property";
}

TEST(Interpreter, GuidLookupWithoutObjectMapSaysSoBeforeLookingUp) {
    FixtureWorld world;
    Interpreter interpreter(world.services);
    auto request = std::make_shared<Request>("UnifiedBusinessObject/Duration");
    request->addParameterToMethod("UnifiedBusinessObject", stringParameter(kCallGuid));
    auto result = interpreter.execute(request);
    EXPECT_FALSE(result->isSuccess());
    EXPECT_EQ(result->getErrorMessage(), "Map of UnifiedBusinessObjects is not initialized");
    EXPECT_EQ(result->getErrorKind(), Kind::ObjectMapMissing);
}

// The first step picks the object by its GUID instead of naming a service; the next name,
// Duration, is then resolved on that object and reads 42.
TEST(Interpreter, KnownGuidRunsTheNextStepOnTheObject) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    auto request = std::make_shared<Request>("UnifiedBusinessObject/Duration");
    request->addParameterToMethod("UnifiedBusinessObject", stringParameter(kCallGuid));
    auto result = interpreter.execute(request);
    ASSERT_TRUE(result->isSuccess()) << result->getErrorMessage();
    EXPECT_EQ(intOf(result->getResult()), 42);
    EXPECT_EQ(result->getErrorMessage(), "");
}

TEST(Interpreter, ObjectMapIsSharedWithTheHost) {
    FixtureWorld world;
    Interpreter interpreter(world.services);
    auto objects = std::make_shared<Interpreter::UnifiedBusinessObjectMap>();
    // The map is handed over while still empty and filled afterwards. The lookup of "later"
    // succeeds only if the interpreter keeps the shared map itself and not a copy of its contents.
    interpreter.setUnifiedBusinessObjectMap(objects);
    (*objects)["later"] = world.call;
    auto request = std::make_shared<Request>("UnifiedBusinessObject/Duration");
    request->addParameterToMethod("UnifiedBusinessObject", stringParameter("later"));
    EXPECT_EQ(intOf(interpreter.execute(request)->getResult()), 42);
}

// A path that runs without parameters and the integer it must yield.
struct ReadCase {
    const char* path;
    int expected;
};

// A name is tried as a property, with or without a get or set prefix, before it is tried as a
// method. In "Calls/getVolume" the prefix is dropped and the property Volume gives 5, while
// "Calls/getCallCount" finds no such property and falls back to the method, giving 2. Longer paths
// carry on from the returned object: getActiveCall, then getRemote, then Count gives 12.
TEST(Interpreter, StepsResolveToPropertiesFirstThenMethods) {
    const std::vector<ReadCase> cases = {
        {"Calls/Volume", 5},     // bare property name reads
        {"Calls/getVolume", 5},  // the property hides the method getVolume
        {"Calls/setVolume", 5},  // "set" without parameters reads
        {"Calls/GETVolume", 5},  // the prefix ignores letter case
        {"Calls/SeTVolume", 5},
        {"Calls/getCallCount", 2},  // no property CallCount: the method getCallCount runs
        {"Calls/count", 3},
        {"Contacts/Count", 12},  // the second service
        {"Contacts/getCount", 12},
        {"Calls/getActiveCall/Duration", 42},
        {"Calls/getActiveCall/getDuration", 42},
        {"Calls/getActiveCall/getRemote/Count", 12},
    };
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        auto request = std::make_shared<Request>(row.path);
        auto result = interpreter.execute(request);
        ASSERT_TRUE(result->isSuccess()) << result->getErrorMessage();
        EXPECT_EQ(intOf(result->getResult()), row.expected);
        // A successful run has taken every name off the request, the service name included.
        EXPECT_TRUE(request->getMethodNames().empty());
    }
}

// An attached parameter turns the step into a set, whichever of the three spellings is used. The
// volume climbs 5, 6, 7, 8 over the rounds.
TEST(Interpreter, GetWithAnAcceptedParameterSetsTheProperty) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    for (const char* step : {"getVolume", "setVolume", "Volume"}) {
        SCOPED_TRACE(step);
        // Derived from the current value so that it differs in every round; a step that merely
        // read the property could not pass.
        const int wanted = world.volume->value() + 1;
        auto request = std::make_shared<Request>(std::string("Calls/") + step);
        // Attached under the step exactly as spelled in the path, because collections are found by
        // exact name and not by property name.
        request->addParameterToMethod(step, intParameter(wanted));
        auto result = interpreter.execute(request);
        ASSERT_TRUE(result->isSuccess()) << result->getErrorMessage();
        // A set answers with a VoidReturnValue object, unlike a method that returns nothing, whose
        // result is a null handle.
        EXPECT_NE(std::dynamic_pointer_cast<VoidReturnValue>(result->getResult()), nullptr);
        EXPECT_EQ(world.volume->value(), wanted);
    }
}

// Two requests use the same path and differ only in what is attached. One text parameter gives 5
// and two integers give 42, which is 30 + 12, so the result shows which overload ran.
TEST(Interpreter, OverloadIsChosenByTheAttachedParameters) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();

    auto byText = std::make_shared<Request>("Calls/dial");
    byText->addParameterToMethod("dial", stringParameter("12345"));
    EXPECT_EQ(intOf(interpreter.execute(byText)->getResult()), 5);

    auto byNumbers = std::make_shared<Request>("Calls/dial");
    byNumbers->addParameterToMethod("dial", intParameter(30));
    byNumbers->addParameterToMethod("dial", intParameter(12));
    EXPECT_EQ(intOf(interpreter.execute(byNumbers)->getResult()), 42);
}

// A null return value is fine for the last step. The same step followed by another one, as in
// "Calls/nothing/Volume" in the failure table, is an error because there is no object to continue
// on.
TEST(Interpreter, SingleStepReturningNothingIsASuccessWithAnEmptyValue) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    auto result = interpreter.execute(std::make_shared<Request>("Calls/nothing"));
    EXPECT_TRUE(result->isSuccess());
    EXPECT_EQ(result->getResult(), nullptr);
    EXPECT_EQ(result->getErrorMessage(), "");
}

// The first run uses up the names. On the second, the request yields an empty string as the
// service name, and that is the name quoted in the message.
TEST(Interpreter, ARequestRunTwiceFindsNoServiceNamedEmpty) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    auto request = std::make_shared<Request>("Calls/count");
    ASSERT_TRUE(interpreter.execute(request)->isSuccess());
    auto again = interpreter.execute(request);
    EXPECT_FALSE(again->isSuccess());
    EXPECT_EQ(again->getErrorMessage(), "No Service called \"\" was found.");
}

// A null request is answered with a failed result, by execute as well as by subscribe, and with
// the same text as a used-up request.
TEST(Interpreter, AnEmptyHandleIsRefusedLikeAnExhaustedRequest) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    auto executed = interpreter.execute(nullptr);
    EXPECT_FALSE(executed->isSuccess());
    EXPECT_EQ(executed->getErrorMessage(), "No Service called \"\" was found.");
    auto subscribed = interpreter.subscribe(nullptr);
    EXPECT_FALSE(subscribed->isSuccess());
    EXPECT_EQ(subscribed->getErrorMessage(), "No Service called \"\" was found.");
}

// "Calls" and "redial" are taken off before the failure, so "getVolume" and "count" remain. The 9
// attached to getVolume is never applied and the volume stays 5.
TEST(Interpreter, AFailedStepLeavesTheLaterStepsUnrun) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    auto request = std::make_shared<Request>("Calls/redial/getVolume/count");
    request->addParameterToMethod("getVolume", intParameter(9));
    EXPECT_FALSE(interpreter.execute(request)->isSuccess());
    EXPECT_EQ(request->getMethodNames(), (std::vector<std::string>{"getVolume", "count"}));
    EXPECT_EQ(world.volume->value(), 5);
}

// The path splits into Calls, count, an empty piece and getVolume. An empty name is also what a
// used-up request returns, so execution stops there as if finished and reports the 3 from count.
// The empty piece itself has been consumed; getVolume remains and its 9 is not applied.
TEST(Interpreter, AnEmptyPieceInTheMiddleEndsExecution) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    auto request = std::make_shared<Request>("Calls/count//getVolume");
    request->addParameterToMethod("getVolume", intParameter(9));
    auto result = interpreter.execute(request);
    ASSERT_TRUE(result->isSuccess()) << result->getErrorMessage();
    EXPECT_EQ(intOf(result->getResult()), 3);
    EXPECT_EQ(request->getMethodNames(), (std::vector<std::string>{"getVolume"}));
    EXPECT_EQ(world.volume->value(), 5);
}

// An exception thrown by a called method reaches the caller of execute unchanged and is not turned
// into a failed result. The failing name is already off the request by then, so only "count" is
// left.
TEST(Interpreter, PlugInExceptionsPassThrough) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    auto request = std::make_shared<Request>("Calls/fail/count");
    EXPECT_THROW(interpreter.execute(request), std::runtime_error);
    EXPECT_EQ(request->getMethodNames(), (std::vector<std::string>{"count"}));
}

// The list of names comes from all services given at construction, while execution also needs a
// reflector. Orphan is therefore listed but answered as if it did not exist.
TEST(Interpreter, ServicesWithoutReflectorAreListedButNotExecutable) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    EXPECT_EQ(interpreter.getSupportedServiceNames(),
              (std::vector<std::string>{"Calls", "Contacts", "Orphan"}));
    auto result = interpreter.execute(std::make_shared<Request>("Orphan/count"));
    EXPECT_EQ(result->getErrorMessage(), "No Service called \"Orphan\" was found.");
}

// The two ways of building an interpreter differ: a service map is read once during construction,
// whereas a reflector map stays shared with the caller. The test adds an entry to each afterwards
// to show the difference.
TEST(Interpreter, ServicesAddedLaterAreNotSeenButReflectorsAddedLaterAre) {
    FixtureWorld world;
    auto services = std::make_shared<Interpreter::ServiceMap>();
    (*services)["Calls"] = world.calls;
    (*services)["Nobody"] = nullptr;
    // Built before Contacts is added, so the names are fixed at Calls and Nobody. A null service
    // is listed too, but cannot be executed.
    Interpreter fromServices(services);
    (*services)["Contacts"] = world.contacts;
    EXPECT_EQ(fromServices.getSupportedServiceNames(),
              (std::vector<std::string>{"Calls", "Nobody"}));
    EXPECT_FALSE(fromServices.execute(std::make_shared<Request>("Contacts/Count"))->isSuccess());
    EXPECT_EQ(fromServices.execute(std::make_shared<Request>("Nobody/Count"))->getErrorMessage(),
              "No Service called \"Nobody\" was found.");

    auto reflectors = std::make_shared<Interpreter::ReflectorMap>();
    Interpreter fromReflectors(reflectors);
    // Copied while the reflector map is still empty; the copy must refer to the same map to find
    // Contacts below.
    Interpreter copy = fromReflectors;
    (*reflectors)["Contacts"] = world.contacts->reflector;
    EXPECT_EQ(
        intOf(fromReflectors.execute(std::make_shared<Request>("Contacts/Count"))->getResult()),
        12);
    EXPECT_EQ(intOf(copy.execute(std::make_shared<Request>("Contacts/Count"))->getResult()), 12);

    // A null reflector map behaves like an empty one: no names, and an ordinary failure on
    // execution.
    Interpreter empty(std::shared_ptr<Interpreter::ReflectorMap>{});
    EXPECT_TRUE(empty.getSupportedServiceNames().empty());
    EXPECT_EQ(empty.execute(std::make_shared<Request>("Calls/count"))->getErrorMessage(),
              "No Service called \"Calls\" was found.");
}

// The target takes over the services and still runs count. The source must act like an interpreter
// without services, returning an empty list and a normal failure instead of dereferencing a null
// map.
TEST(Interpreter, MovedFromInterpreterFindsNothing) {
    FixtureWorld world;
    Interpreter source = world.interpreter();
    Interpreter target = std::move(source);
    EXPECT_EQ(intOf(target.execute(std::make_shared<Request>("Calls/count"))->getResult()), 3);
    // NOLINTNEXTLINE(bugprone-use-after-move): a moved-from interpreter must stay usable.
    EXPECT_TRUE(source.getSupportedServiceNames().empty());
    EXPECT_EQ(source.execute(std::make_shared<Request>("Calls/count"))->getErrorMessage(),
              "No Service called \"Calls\" was found.");
}

}  // namespace
}  // namespace interpretertest
