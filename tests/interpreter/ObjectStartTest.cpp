// Interpreter::executeAt and subscribeAt: requests and subscriptions that start at an object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FixtureWorld.h"
#include "framework/PropertyNotifierConnection.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Request.h"
#include "interpreter/Subscription.h"

namespace interpretertest {
namespace {

using Kind = InterpreterErrorKind;

TEST(ObjectStart, StepsFromAServiceReflectorAgreeWithExecuteFromItsName) {
    // The same steps, once after the service name and once from the service's reflector: the
    // same value or the same message and kind.
    const std::vector<std::string> steps = {"Volume",
                                            "getActiveCall/Duration",
                                            "count",
                                            "count/Volume",
                                            "nothing/Volume",
                                            "redial",
                                            "",
                                            "getActiveCall/getRemote/Count",
                                            "dial",
                                            "getActiveCall/Volume"};
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    for (const std::string& path : steps) {
        SCOPED_TRACE(path);
        auto named = interpreter.execute(std::make_shared<Request>("Calls/" + path));
        auto started =
            interpreter.executeAt(world.calls->reflector, std::make_shared<Request>(path));
        ASSERT_EQ(started->isSuccess(), named->isSuccess());
        EXPECT_EQ(started->getErrorMessage(), named->getErrorMessage());
        EXPECT_EQ(started->getErrorKind(), named->getErrorKind());
        if (named->isSuccess() && named->getResult()) {
            EXPECT_EQ(intOf(started->getResult()), intOf(named->getResult()));
        }
    }
}

TEST(ObjectStart, ABusinessObjectStartsAtItsRegisteredReflectorWithoutAGuidMap) {
    FixtureWorld world;
    Interpreter interpreter(world.services);  // no object map: none is needed
    auto result = interpreter.executeAt(std::static_pointer_cast<UnifiedBusinessObject>(world.call),
                                        std::make_shared<Request>("getRemote/Count"));
    ASSERT_TRUE(result->isSuccess()) << result->getErrorMessage();
    EXPECT_EQ(intOf(result->getResult()), 12);
    EXPECT_EQ(result->getErrorKind(), Kind::None);
}

TEST(ObjectStart, AStartWithoutReflectorIsRefusedBeforeAnyStep) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    const std::vector<std::shared_ptr<UnifiedBusinessObject>> starts = {
        nullptr, (*world.objects)["unreflected"]};
    for (const auto& start : starts) {
        auto result = interpreter.executeAt(start, std::make_shared<Request>("Duration"));
        EXPECT_EQ(result->getErrorMessage(),
                  "No Reflector for given UnifiedBusinessObject was found.");
        EXPECT_EQ(result->getErrorKind(), Kind::ObjectReflectorMissing);
    }
    auto result =
        interpreter.executeAt(std::shared_ptr<Reflector>(), std::make_shared<Request>("Duration"));
    EXPECT_EQ(result->getErrorKind(), Kind::ObjectReflectorMissing);
    result = interpreter.executeAt(world.calls->reflector, nullptr);
    EXPECT_EQ(result->getErrorKind(), Kind::EmptyStep);
}

TEST(ObjectStart, SubscriptionAtAnObjectWatchesItsOwnPropertyOrOneReachedFromIt) {
    FixtureWorld world;
    Interpreter interpreter = world.interpreter();
    std::vector<std::string> heard;
    auto listen = [&heard](const std::string& path) {
        auto subscription = std::make_shared<Subscription>(path, path);
        subscription->setNonListPropertyCallback(
            [&heard](std::string id, Subscription::ValueGetter getter) {
                heard.push_back(id + "=" + std::to_string(intOf(getter())));
            });
        return subscription;
    };
    auto own = interpreter.subscribeAt(std::static_pointer_cast<UnifiedBusinessObject>(world.call),
                                       listen("Duration"));
    auto reached =
        interpreter.subscribeAt(world.calls->reflector, listen("getActiveCall/Duration"));
    ASSERT_TRUE(own->isSuccess()) << own->getErrorMessage();
    ASSERT_TRUE(reached->isSuccess()) << reached->getErrorMessage();

    world.duration->change(43);
    EXPECT_EQ(heard, (std::vector<std::string>{"Duration=43", "getActiveCall/Duration=43"}));
    own->getResult().lock()->disconnect();
    reached->getResult().lock()->disconnect();

    auto missing = interpreter.subscribeAt(world.calls->reflector, listen("Nope"));
    EXPECT_EQ(missing->getErrorKind(), Kind::PropertyNotFound);
    EXPECT_EQ(missing->getErrorMessage(),
              "Cannot subscribe Property \"Nope\" because this property could not be found by "
              "Reflection.");
    auto orphan = interpreter.subscribeAt((*world.objects)["unreflected"], listen("Duration"));
    EXPECT_EQ(orphan->getErrorKind(), Kind::ObjectReflectorMissing);
}

TEST(ObjectStart, FailuresBuiltWithoutAKindAreUnspecifiedAndSuccessesHaveNone) {
    InterpreterResult<int> untyped(0, "host failure");
    EXPECT_EQ(untyped.getErrorKind(), Kind::Unspecified);
    InterpreterResult<int> noneIsNoFailureKind(0, "host failure", Kind::None);
    EXPECT_EQ(noneIsNoFailureKind.getErrorKind(), Kind::Unspecified);
    EXPECT_EQ(InterpreterResult<int>(1).getErrorKind(), Kind::None);
}

}  // namespace
}  // namespace interpretertest
