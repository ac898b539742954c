// GUID numbering from the start of a process. This file is its own test executable, so the
// counter is untouched when the test begins, whatever other suites do.
#include <gtest/gtest.h>

#include <memory>

#include "../BusinessObjectFixtures.h"
#include "framework/DispatcherAccessException.h"
#include "framework/UnifiedFactory.h"

namespace {

using plexatest::PlainObject;
using plexatest::runOnWorker;

TEST(UnifiedBusinessObjectGuid, NumbersStartAtOneAndRefusedConstructionsTakeNone) {
    auto factory = std::make_shared<PlexaUnified::UnifiedFactory>();

    PlainObject first(factory);
    EXPECT_EQ(first.getGuid(), "1");

    // Built off the dispatcher thread without the uncommitted flag: refused before numbering.
    EXPECT_THROW(runOnWorker([&] { PlainObject refused(factory); }),
                 PlexaUnified::DispatcherAccessException);

    PlainObject second(factory);
    EXPECT_EQ(second.getGuid(), "2");

    std::string onWorker = runOnWorker([&] { return PlainObject(factory, true).getGuid(); });
    EXPECT_EQ(onWorker, "3");
}

}  // namespace
