// Tests of typed parameters: stored texts, values, shared lists and the 32-bit "long".
#include "reflection/ActualParameter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace PlexaUnified {
namespace {

// Checks that a typed parameter keeps the type text, name and value it was built with, and that
// its C++ class tells one kind of value from another. Several tests hold an ActualParameter
// through its FormalParameter base and reach it again by a dynamic cast to the exact
// instantiation. That can separate "long" from "int" only while Long and int are different types,
// which is demanded here at compile time.
static_assert(std::is_abstract_v<FormalParameter>, "FormalParameter cannot be created on its own");
static_assert(!std::is_same_v<ActualParameter<Long>, ActualParameter<int>>,
              "long and int are distinct");

TEST(ActualParameter, ReportsItsTypeNameAndValue) {
    std::shared_ptr<FormalParameter> parameter =
        std::make_shared<ActualParameter<int>>("int", "count", 5);
    auto typed = std::dynamic_pointer_cast<ActualParameter<int>>(parameter);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getParameterType(), "int");
    EXPECT_EQ(typed->getParameterName(), "count");
    EXPECT_EQ(typed->getParameterValue(), 5);
}

// Both spellings describe the same std::string parameter. The text must come back unchanged, not
// brought to one form, and the cast must succeed with either because it depends on the class
// alone.
TEST(ActualParameter, KeepsTheTypeTextAsGiven) {
    for (const char* type : {"string", "std::string"}) {
        SCOPED_TRACE(type);
        std::shared_ptr<FormalParameter> parameter =
            std::make_shared<ActualParameter<std::string>>(type, "n", "v");
        EXPECT_EQ(parameter->getParameterType(), type);
        EXPECT_NE(std::dynamic_pointer_cast<ActualParameter<std::string>>(parameter), nullptr);
    }
}

TEST(ActualParameter, ListCopiesShareOneVector) {
    // The arguments (1, 7) mean one element of value 7, not the elements 1 and 7. Copying the
    // parameter copies the pointer to the vector, so pushing 8 through the copy leaves {7, 8}
    // visible in the original.
    ActualParameter<std::shared_ptr<std::vector<int>>> original(
        "list(int)", "items", std::make_shared<std::vector<int>>(1, 7));
    ActualParameter<std::shared_ptr<std::vector<int>>> copy(original);
    copy.getParameterValue()->push_back(8);
    EXPECT_EQ(*original.getParameterValue(), (std::vector<int>{7, 8}));
}

TEST(ActualParameter, LongHoldsExactlyTheSigned32BitRange) {
    const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    const std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    ActualParameter<Long> low("long", "low", lowest);
    ActualParameter<Long> high("long", "high", highest);
    EXPECT_EQ(low.getParameterValue(), lowest);
    EXPECT_EQ(high.getParameterValue(), highest);
    static_assert(sizeof(Long) == 4);

    // This value lies far below the 32-bit range, so it would not survive if long long parameters
    // were stored as Long.
    ActualParameter<long long> wide("long long", "wide", std::numeric_limits<long long>::min());
    EXPECT_EQ(wide.getParameterValue(), std::numeric_limits<long long>::min());
}

// Both parameters have the same name and the value 1, so only their classes differ. The last check
// makes sure the two null results do not come from casts that fail for everything.
TEST(ActualParameter, LongAndIntAreToldApartByDynamicType) {
    std::shared_ptr<FormalParameter> asLong =
        std::make_shared<ActualParameter<Long>>("long", "n", 1);
    std::shared_ptr<FormalParameter> asInt = std::make_shared<ActualParameter<int>>("int", "n", 1);
    EXPECT_EQ(std::dynamic_pointer_cast<ActualParameter<int>>(asLong), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<ActualParameter<Long>>(asInt), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ActualParameter<Long>>(asLong), nullptr);
}

}  // namespace
}  // namespace PlexaUnified
