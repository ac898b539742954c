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

TEST(ParametersCollection, AtRefusesEveryIndexOutsideTheList) {
    ParametersCollection parameters;
    auto only = std::make_shared<ActualParameter<int>>("int", "a", 1);
    parameters.push_back(only);

    EXPECT_EQ(parameters.at(0), only);
    for (int index : {-1, 1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        try {
            parameters.at(index);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
        }
    }
    EXPECT_THROW(ParametersCollection().at(0), std::out_of_range);
}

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
