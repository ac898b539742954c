// UnifiedBusinessObjectNotifiersImpl: the GUID notifier and the observer calls that fire it.
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/PropertyNotifier.h"

namespace {

using PlexaUnified::UnifiedBusinessObjectNotifiersImpl;

// Checks that the notifier set creates its GUID notifier on first request and then hands out the
// same one. Both observer calls, OnGuidChanged and OnInfoChanged, fire it, and do nothing while it
// has not been requested. Callbacks connected to the notifier count the firings.
TEST(UnifiedBusinessObjectNotifiersImpl, GuidNotifierIsCreatedOnceAndKept) {
    auto set = std::make_shared<UnifiedBusinessObjectNotifiersImpl>();
    auto first = set->getGuidNotifier();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(set->getGuidNotifier(), first);
}

TEST(UnifiedBusinessObjectNotifiersImpl, ChangeCallsFireTheGuidNotifierOnceItExists) {
    auto set = std::make_shared<UnifiedBusinessObjectNotifiersImpl>();
    EXPECT_NO_THROW(set->OnGuidChanged());  // no notifier yet: nothing to fire
    EXPECT_NO_THROW(set->OnInfoChanged());

    int fired = 0;
    auto connection = set->getGuidNotifier()->connect([&fired] { ++fired; });
    set->OnGuidChanged();
    EXPECT_EQ(fired, 1);
    set->OnInfoChanged();
    EXPECT_EQ(fired, 2);
}

TEST(UnifiedBusinessObjectNotifiersImpl, CopiesShareTheGuidNotifier) {
    UnifiedBusinessObjectNotifiersImpl original;
    auto notifier = original.getGuidNotifier();

    UnifiedBusinessObjectNotifiersImpl copy(original);
    // The notifier passes through a copy and then a move, and the pointer must stay the same. A
    // call on the last set therefore reaches a callback connected through the first one's
    // notifier.
    UnifiedBusinessObjectNotifiersImpl moved(std::move(copy));
    EXPECT_EQ(moved.getGuidNotifier(), notifier);
    EXPECT_EQ(original.getGuidNotifier(), notifier) << "the source keeps the notifier";

    int fired = 0;
    auto connection = notifier->connect([&fired] { ++fired; });
    moved.OnInfoChanged();
    EXPECT_EQ(fired, 1);
}

}  // namespace
