// Interpreter with hostile requests: empty pieces, very long paths and names, malformed
// parameter texts of every type.
#include "interpreter/Interpreter.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BuiltInTypeNames.h"
#include "FixtureWorld.h"
#include "interpreter/Request.h"
#include "reflection/ToFormalParameterConversions.h"

using namespace PlexaUnified;
using namespace interpretertest;

namespace {

using ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings;

// Sends request paths and parameter texts to an interpreter and compares the outcome, including
// the exact error text, with what is expected. Googletest builds a new fixture for each test, so
// the call counter starts at 0 every time. Plain paths go through run; the parameter test builds
// its own requests, because it must attach a parameter to a named step first. The self-returning
// Loop service makes a valid path of any length possible, and its counter shows afterwards how
// many steps really ran.
class InterpreterStressTest : public ::testing::Test {
protected:
    // Adds the service "Loop": method next returns the service itself, property Depth counts
    // the calls of next.
    InterpreterStressTest() {
        // The factory function captures nothing, so it does not depend on this fixture being
        // alive. An object that is not a Reflected yields a null reflector instead of a bad cast.
        ReflectorFactory::AddReflectorFactoryMethod(
            "InterpreterStressLoop", [](std::shared_ptr<UnifiedBusinessObject> object) {
                auto reflected = std::dynamic_pointer_cast<Reflected>(object);
                return reflected ? reflected->reflector : nullptr;
            });
        loop = std::make_shared<FixtureService>("InterpreterStressLoop");
        depth = std::make_shared<IntProperty>("Depth", 0);
        auto reflector = std::make_shared<TableReflector>();
        reflector->Properties()->addProperty(depth);
        // The service owns the reflector, which owns the method. A shared pointer captured here
        // would close that circle and the service would never be freed.
        std::weak_ptr<FixtureService> self = loop;
        auto counter = depth;
        reflector->Methods()->addMethod(std::make_shared<FunctionMethod>(
            "next", noParameters, [self, counter](Params) -> std::shared_ptr<ReturnValue> {
                counter->change(counter->value() + 1);
                // lock gives a shared pointer to the same service, so the following "/next" is
                // looked up on the object the path started from.
                return std::make_shared<ObjectValue>(self.lock());
            }));
        loop->reflector = reflector;
        (*world.services)["Loop"] = loop;
    }

    std::shared_ptr<InterpreterResult<std::shared_ptr<ReturnValue>>> run(const std::string& path) {
        return world.interpreter().execute(std::make_shared<Request>(path));
    }

    FixtureWorld world;
    std::shared_ptr<FixtureService> loop;
    std::shared_ptr<IntProperty> depth;
};

TEST_F(InterpreterStressTest, EmptyPiecesEndTheRequestWithTheirOwnMessage) {
    struct Row {
        std::string path;
        bool success;
        std::string message;  // or the int value on success
        int value;
    };
    // The value column is read for successful rows only; the 0 in the failing rows is a filler. An
    // empty first piece fails as a service name, an empty second piece fails as a step.
    const Row rows[] = {
        {"", false, "No Service called \"\" was found.", 0},
        {"/", false, "No Service called \"\" was found.", 0},
        {"//Calls", false, "No Service called \"\" was found.", 0},
        {"Calls/", false, "Method or Property is empty.", 0},
        {"Calls//count", false, "Method or Property is empty.", 0},
        // An empty piece after a step looks like the end of the path.
        {"Calls/count//hangUp", true, "", 3},
        {"Calls/getActiveCall/Duration//", true, "", 42},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("path \"" + row.path + "\"");
        auto result = run(row.path);
        // A fatal check, because the following lines dereference the result.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->isSuccess(), row.success);
        // Checked for successes too: their rows hold an empty message, so a success must not carry
        // a leftover error text.
        EXPECT_EQ(result->getErrorMessage(), row.message);
        if (row.success) {
            EXPECT_EQ(intOf(result->getResult()), row.value);
        }
    }
}

TEST_F(InterpreterStressTest, TenThousandStepsRunInOrderOnTheCallingThread) {
    std::string path = "Loop";
    for (int i = 0; i < 10000; ++i)
        path += "/next";
    // The tail is added to a copy, so the same 10000 steps can be run again below with another
    // ending.
    auto result = run(path + "/Depth");
    ASSERT_TRUE(result->isSuccess()) << result->getErrorMessage();
    EXPECT_EQ(intOf(result->getResult()), 10000);

    // A failure deep in the chain stops there and names the step.
    auto failed = run(path + "/nope/next");
    EXPECT_EQ(failed->getErrorMessage(), "No Method or Property named \"nope\" was found.");
    // The counter is not reset between the runs: 10000 from the first plus 10000 from the second.
    // A value of 20001 would mean that the "next" behind the failed step had still run.
    EXPECT_EQ(depth->value(), 20000);
}

TEST_F(InterpreterStressTest, VeryLongNamesAreReportedWhole) {
    // 1 << 20 is 1048576 characters. The whole message is compared, so a name cut short anywhere
    // fails the test.
    const std::string longName(1 << 20, 'x');
    EXPECT_EQ(run(longName)->getErrorMessage(),
              "No Service called \"" + longName + "\" was found.");
    EXPECT_EQ(run("Calls/" + longName)->getErrorMessage(),
              "No Method or Property named \"" + longName + "\" was found.");
    // The message must quote the piece as it was written, with its "get" in front.
    EXPECT_EQ(run("Calls/get" + longName)->getErrorMessage(),
              "No Method or Property named \"get" + longName + "\" was found.");
    // A valid two-byte UTF-8 character, two bytes that UTF-8 never uses, a space, a tab and a
    // control character. There is no slash among them, so they form one piece of the path.
    const std::string nonAscii = "\xc3\xa4\xff\xfe \t\x01";
    EXPECT_EQ(run("Calls/" + nonAscii)->getErrorMessage(),
              "No Method or Property named \"" + nonAscii + "\" was found.");
}

TEST_F(InterpreterStressTest, MalformedParameterTextsOfEveryTypeNeverReachAMethodWrongly) {
    std::vector<std::string> types = plexatest::builtInTypeNames();
    // Adds special words, broken list forms, a different letter case and the empty type name to
    // the built-in names.
    types.insert(types.end(), {"object", "null", "callback", "list(", "list(nothing)", "Int", ""});
    // The "4\0" "2" literal is split because "\02" would be read as one octal escape. Its explicit
    // length of 3 keeps the null character and the digit after it, which a plain C string would
    // lose.
    const std::vector<std::string> values = {"",
                                             " ",
                                             "abc",
                                             "1;;2",
                                             ";",
                                             "|",
                                             "99999999999999999999",
                                             "-",
                                             "+",
                                             "--1",
                                             "0x10",
                                             "1e999",
                                             "nan",
                                             "1.5.5",
                                             "\xff\xfe",
                                             std::string("4\0"
                                                         "2",
                                                         3),
                                             std::string(5000, '9'),
                                             "truee"};
    const std::string propertyMessage =
        "The parameters entered for Property \"setVolume\" are not valid.  Only one parameter can "
        "be accepted to set the Property and the type must be \"int\".";
    for (const auto& type : types) {
        for (const auto& value : values) {
            SCOPED_TRACE("type \"" + type + "\", value \"" + value + "\"");
            std::shared_ptr<FormalParameter> parameter;
            // A text that cannot be converted may give a null parameter but must not throw. Null
            // is a regular outcome here and is carried on into both requests.
            ASSERT_NO_THROW(parameter = GetFormalParameterFromStrings(type, "p", value,
                                                                      world.objects, nullptr));
            // Looks at the object that was built, not at the type text. The cast of a null pointer
            // gives null, so a missing parameter counts as neither int nor string.
            const bool isInt =
                std::dynamic_pointer_cast<ActualParameter<int>>(parameter) != nullptr;

            auto set = std::make_shared<Request>("Calls/setVolume");
            set->addParameterToMethod("setVolume", parameter);
            auto result = world.interpreter().execute(set);
            if (!parameter) {
                // No parameter attached: the step reads the property.
                EXPECT_TRUE(result->isSuccess());
            } else if (isInt) {
                EXPECT_TRUE(result->isSuccess()) << result->getErrorMessage();
            } else {
                EXPECT_EQ(result->getErrorMessage(), propertyMessage);
            }

            // dial takes one string or two ints: anything else is refused by name.
            auto dial = std::make_shared<Request>("Calls/dial");
            // The same parameter goes to a method. When it is null, setVolume succeeds as a read,
            // but dial must refuse, since neither of its forms takes zero parameters.
            dial->addParameterToMethod("dial", parameter);
            auto dialed = world.interpreter().execute(dial);
            const bool isString =
                std::dynamic_pointer_cast<ActualParameter<std::string>>(parameter) != nullptr;
            if (isString) {
                EXPECT_TRUE(dialed->isSuccess()) << dialed->getErrorMessage();
            } else {
                EXPECT_EQ(dialed->getErrorMessage(),
                          "The parameters entered for Method \"dial\" are not valid.  Either the "
                          "type of one ore more parameters entered are not correct, or the number "
                          "of parameters entered is not correct.");
            }
        }
    }
}

}  // namespace
