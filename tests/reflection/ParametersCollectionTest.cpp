// Tests of the argument list of a reflected call.
#include "reflection/ParametersCollection.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

#include "reflection/ActualParameter.h"

namespace PlexaUnified {
namespace {

// Checks how the argument list of a call is read and shared, and how a parameter is cast back to
// its typed class. Arguments are added at the end and read by a signed index, through at() as a
// shared handle or get() as a plain pointer; both throw outside the list. A copy refers to the
// same list as its original, so either one can add for both.
TEST(ParametersCollection, AtAndGetRefuseEveryIndexOutsideTheList) {
    ParametersCollection parameters;
    auto only = std::make_shared<ActualParameter<int>>("int", "a", 1);
    parameters.push_back(only);

    EXPECT_EQ(parameters.at(0), only);
    EXPECT_EQ(parameters.get(0), only.get());
    EXPECT_EQ(only.use_count(), 2);  // get() takes no handle
    // With one element only index 0 is valid. The values -1 and 1 test the nearest edges, and the
    // extremes would expose an index that wraps when converted or multiplied.
    for (int index : {-1, 1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        for (bool owning : {true, false}) {
            try {
                if (owning)
                    parameters.at(index);
                else
                    parameters.get(index);
                ADD_FAILURE() << "no exception";
            } catch (const std::out_of_range& e) {
                // The exact text is checked as well as the exception type, so the message is part
                // of what callers can rely on.
                EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
            }
        }
    }
    EXPECT_THROW(ParametersCollection().at(0), std::out_of_range);
    EXPECT_THROW(ParametersCollection().get(0), std::out_of_range);
}

// A plug-in's own refinement of a built-in parameter class.
class CountParameter : public ActualParameter<int> {
public:
    CountParameter() : ActualParameter<int>("int", "count", 7) {}
};

// A comparison for the exact class would be enough for the first check but would refuse
// CountParameter, which a dynamic cast accepts as an ActualParameter<int>. A different value type
// and a null pointer both give null, without an exception.
TEST(ActualParameterCast, AnswersAsTheDynamicCastDoes) {
    const ActualParameter<int> exact("int", "a", 1);
    const CountParameter derived;
    const ActualParameter<std::string> text("string", "s", "x");
    EXPECT_EQ(actualParameterCast<int>(&exact), &exact);
    EXPECT_EQ(actualParameterCast<int>(&derived), &derived);
    EXPECT_EQ(actualParameterCast<int>(&derived)->getParameterValue(), 7);
    EXPECT_EQ(actualParameterCast<int>(&text), nullptr);
    EXPECT_EQ(actualParameterCast<std::string>(&exact), nullptr);
    EXPECT_EQ(actualParameterCast<int>(nullptr), nullptr);
}

// One argument is added through the copy and the next through the original. Both handles must see
// two elements in the order of the calls, whichever handle made them.
TEST(ParametersCollection, CopiesShareOneListInCallOrder) {
    ParametersCollection original;
    ParametersCollection copy(original);
    copy.push_back(std::make_shared<ActualParameter<int>>("int", "first", 1));
    original.push_back(std::make_shared<ActualParameter<int>>("int", "second", 2));

    ASSERT_EQ(original.size(), 2);
    ASSERT_EQ(copy.size(), 2);
    EXPECT_EQ(copy.at(0)->getParameterName(), "first");
    EXPECT_EQ(copy.at(1)->getParameterName(), "second");
}

}  // namespace
}  // namespace PlexaUnified
