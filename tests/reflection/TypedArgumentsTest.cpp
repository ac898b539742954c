// Tests of the typed reading of a reflected call's arguments (TypedArguments).
#include "reflection/TypedArguments.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reflection/ActualParameter.h"
#include "reflection/ParametersCollection.h"

namespace PlexaUnified {
namespace {

using IntList = std::shared_ptr<std::vector<int>>;

// A plug-in's own class derived from a framework instance: a dynamic cast accepts it.
class CountParameter : public ActualParameter<int> {
public:
    // Type text and name are fixed and only the value varies. The test of values read in call
    // order relies on the name "count".
    explicit CountParameter(int value) : ActualParameter<int>("int", "count", value) {}
};

std::shared_ptr<FormalParameter> anInt(int value) {
    return std::make_shared<ActualParameter<int>>("int", "i", value);
}
std::shared_ptr<FormalParameter> aText(const std::string& value) {
    return std::make_shared<ActualParameter<std::string>>("string", "s", value);
}

// Pushes the parameters in the order given and does not filter out null pointers, so a case can
// put a null argument into the call. An empty vector gives an empty collection, not a null
// pointer.
std::shared_ptr<ParametersCollection> collectionOf(
    const std::vector<std::shared_ptr<FormalParameter>>& parameters) {
    auto collection = std::make_shared<ParametersCollection>();
    for (const auto& parameter : parameters)
        collection->push_back(parameter);
    return collection;
}

// Each row is read as the two arguments <int, std::string>, so a row fails on its count, on a type
// at either position or on a null entry. The long row shows that a numeric value is not converted
// to the asked type.
TEST(TypedArguments, MatchesOnlyTheAskedNumberAndTypes) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<FormalParameter>> parameters;
        bool matches;
    };
    const Case cases[] = {
        {"int, string", {anInt(1), aText("x")}, true},
        {"derived int, string", {std::make_shared<CountParameter>(2), aText("x")}, true},
        {"none", {}, false},
        {"one too few", {anInt(1)}, false},
        {"one too many", {anInt(1), aText("x"), anInt(2)}, false},
        {"first of the wrong type", {aText("1"), aText("x")}, false},
        {"second of the wrong type", {anInt(1), anInt(2)}, false},
        {"a long for an int",
         {std::make_shared<ActualParameter<Long>>("long", "l", Long(1)), aText("x")},
         false},
        {"a null parameter", {anInt(1), nullptr}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held in a local declared before the arguments, so the collection outlives the object
        // that reads from it.
        const auto collection = collectionOf(c.parameters);
        const TypedArguments<int, std::string> arguments(collection);
        EXPECT_EQ(arguments.matches(), c.matches);
        EXPECT_EQ(static_cast<bool>(arguments), c.matches);
        // The answer dynamic_cast gives, per argument, decides.
        if (c.parameters.size() == 2) {
            // The size check above keeps both indexes in range. A dynamic_cast of a null pointer
            // gives null, so the row with the null parameter comes out as false here without a
            // case of its own.
            const bool castable =
                dynamic_cast<const ActualParameter<int>*>(c.parameters[0].get()) != nullptr &&
                dynamic_cast<const ActualParameter<std::string>*>(c.parameters[1].get()) != nullptr;
            EXPECT_EQ(arguments.matches(), castable);
        }
    }
}

TEST(TypedArguments, ReadsTheValuesAndParametersInCallOrder) {
    auto list = std::make_shared<std::vector<int>>(std::vector<int>{4, 5});
    const auto collection =
        collectionOf({std::make_shared<CountParameter>(7), aText("seven"),
                      std::make_shared<ActualParameter<IntList>>("list(int)", "l", list)});
    const TypedArguments<int, std::string, IntList> arguments(collection);
    // Stops the test on a mismatch, so that no value is read from arguments that do not match.
    ASSERT_TRUE(arguments);
    EXPECT_EQ(arguments.value<0>(), 7);
    EXPECT_EQ(arguments.value<1>(), "seven");
    // Compares the shared pointers, not the elements: another vector holding 4 and 5 would fail.
    EXPECT_EQ(arguments.value<2>(), list);  // the shared list itself
    EXPECT_EQ(arguments.parameter<0>().getParameterName(), "count");
    // Compares addresses, which shows that parameter<1>() refers to the object in the collection
    // and that both sides count from zero.
    EXPECT_EQ(&arguments.parameter<1>(), collection->get(1));
}

// A null collection counts as one with no parameters: it matches the empty type list and fails
// <int>. An empty type list still checks the number, so a single int does not match it.
TEST(TypedArguments, NoCollectionHoldsNoParameters) {
    const std::shared_ptr<ParametersCollection> none;
    EXPECT_TRUE(TypedArguments<>(none).matches());
    EXPECT_TRUE(TypedArguments<>(collectionOf({})).matches());
    EXPECT_FALSE(TypedArguments<int>(none).matches());
    EXPECT_FALSE(TypedArguments<>(collectionOf({anInt(1)})).matches());
}

}  // namespace
}  // namespace PlexaUnified
