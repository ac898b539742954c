// Tests of the method table: overload order, resolution, names and shared copies.
#include "reflection/Methods.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ReflectionTestDoubles.h"
#include "reflection/ActualParameter.h"

namespace PlexaUnified {
namespace {

using plexatest::acceptsAll;
using plexatest::acceptsCount;
using plexatest::acceptsNone;
using plexatest::ScriptedMethod;

// Fills method tables with scripted methods and checks which one a lookup picks. A lookup by name
// alone gives the first method added under that name; with parameters, the overloads are asked in
// the order of adding until one accepts. A ScriptedMethod answers by the rule it was built with
// and counts in asked how often it was consulted, so tests can check the route as well as the
// result. twoInts supplies the argument list for most of these lookups.
std::shared_ptr<ParametersCollection> twoInts() {
    auto parameters = std::make_shared<ParametersCollection>();
    parameters->push_back(std::make_shared<ActualParameter<int>>("int", "a", 1));
    parameters->push_back(std::make_shared<ActualParameter<int>>("int", "b", 2));
    return parameters;
}

// Both methods accept everything, so only the order of adding can decide between them. The name
// list holds "call" twice and the size is 2, because each overload counts, not each distinct name.
TEST(Methods, OverloadsKeepTheOrderOfAdding) {
    Methods methods;
    auto a = std::make_shared<ScriptedMethod>("call", acceptsAll());
    auto b = std::make_shared<ScriptedMethod>("call", acceptsAll());
    methods.addMethod(a);
    methods.addMethod(b);

    EXPECT_EQ(methods.getMethod("call"), a);
    EXPECT_EQ(methods.getMethodNames(), (std::vector<std::string>{"call", "call"}));
    EXPECT_EQ(methods.size(), 2);
}

// A was added first and is asked once in every row. B is asked only where A refuses: in the first
// row it accepts and wins, in the last it refuses too and the result is null.
TEST(Methods, TheFirstAcceptingOverloadWins) {
    struct Case {
        const char* label;
        bool aAccepts;
        bool bAccepts;
        int expected;  // 0: A, 1: B, -1: none
        int bAsked;
    };
    const Case cases[] = {
        {"A rejects, B accepts", false, true, 1, 1},
        {"both accept", true, true, 0, 0},
        {"neither accepts", false, false, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new table and new methods for each row, so the counts start from zero.
        Methods methods;
        auto a =
            std::make_shared<ScriptedMethod>("call", c.aAccepts ? acceptsAll() : acceptsNone());
        auto b =
            std::make_shared<ScriptedMethod>("call", c.bAccepts ? acceptsAll() : acceptsNone());
        methods.addMethod(a);
        methods.addMethod(b);

        std::shared_ptr<Method> found = methods.getMethod("call", twoInts());

        const std::shared_ptr<Method> expected = c.expected == 0   ? a
                                                 : c.expected == 1 ? b
                                                                   : nullptr;
        EXPECT_EQ(found, expected);
        EXPECT_EQ(a->asked, 1);
        EXPECT_EQ(b->asked, c.bAsked);  // later overloads are not consulted once one accepts
    }
}

// The overload for two arguments is added second, so it is found only if the first one is shown
// the list and refuses it. A null list must be resolved like an empty one: both reach the overload
// that takes no arguments.
TEST(Methods, ResolutionSeesTheCallersParameters) {
    Methods methods;
    auto none = std::make_shared<ScriptedMethod>("add", acceptsCount(0));
    auto two = std::make_shared<ScriptedMethod>("add", acceptsCount(2));
    methods.addMethod(none);
    methods.addMethod(two);

    EXPECT_EQ(methods.getMethod("add", twoInts()), two);
    EXPECT_EQ(methods.getMethod("add", nullptr), none);
    EXPECT_EQ(methods.getMethod("add", std::make_shared<ParametersCollection>()), none);
}

// Each wrong spelling must miss, with and without parameters. The last check shows that the method
// is there under its exact name.
TEST(Methods, NamesAreCaseSensitive) {
    Methods methods;
    methods.addMethod(std::make_shared<ScriptedMethod>("getName", acceptsAll()));

    EXPECT_EQ(methods.getMethod("getname"), nullptr);
    EXPECT_EQ(methods.getMethod("GetName", twoInts()), nullptr);
    EXPECT_EQ(methods.getMethod("missing"), nullptr);
    EXPECT_NE(methods.getMethod("getName"), nullptr);
}

// The names are added out of order and must come back sorted by character code: "B" comes before
// "a" because capitals have lower codes, and "a" comes before "ab" because a prefix sorts first.
TEST(Methods, NamesAreListedInByteOrder) {
    Methods methods;
    for (const char* name : {"b", "a", "ab", "B"}) {
        methods.addMethod(std::make_shared<ScriptedMethod>(name, acceptsAll()));
    }
    EXPECT_EQ(methods.getMethodNames(), (std::vector<std::string>{"B", "a", "ab", "b"}));
}

// In a sorted table a search for "a" lands on "ab", the next name after it, so the lookup must
// compare the whole name. The count of 0 shows that "ab" was not even asked, although it would
// have accepted.
TEST(Methods, ANameThatIsAPrefixIsNotAnOverload) {
    Methods methods;
    auto ab = std::make_shared<ScriptedMethod>("ab", acceptsAll());
    methods.addMethod(ab);
    EXPECT_EQ(methods.getMethod("a"), nullptr);
    EXPECT_EQ(methods.getMethod("a", twoInts()), nullptr);
    EXPECT_EQ(ab->asked, 0);
}

// The copy and the assignment are made while the table is still empty, so sharing must already
// hold then and not begin with the first method. A method added through one handle appears in the
// other two.
TEST(Methods, CopiesShareOneTable) {
    Methods original;
    Methods copy(original);
    Methods assigned;
    assigned = original;

    auto added = std::make_shared<ScriptedMethod>("late", acceptsAll());
    copy.addMethod(added);

    EXPECT_EQ(original.getMethod("late"), added);
    EXPECT_EQ(assigned.getMethod("late"), added);
    EXPECT_EQ(original.size(), 1);
}

TEST(Methods, AcceptanceExceptionsPassThrough) {
    Methods methods;
    // The return type is written out because a body that only throws would be deduced to return
    // void, which cannot serve as a yes or no answer.
    methods.addMethod(std::make_shared<ScriptedMethod>(
        "boom", [](auto) -> bool { throw std::runtime_error("x"); }));
    // The exception must reach the caller; treating it as a refusal would give null here and hide
    // the error.
    EXPECT_THROW(methods.getMethod("boom", twoInts()), std::runtime_error);
}

}  // namespace
}  // namespace PlexaUnified
