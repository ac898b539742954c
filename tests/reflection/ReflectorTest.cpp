// Tests of the reflector's two tables.
#include "reflection/Reflector.h"

#include <gtest/gtest.h>

#include <memory>

#include "ReflectionTestDoubles.h"
#include "reflection/Methods.h"
#include "reflection/Properties.h"

namespace PlexaUnified {
namespace {

// Checks how reflectors hold their method and property tables. Copying or assigning a reflector
// shares the table handles, so an entry added through the copy is visible in the original, while
// separately constructed reflectors start with empty tables of their own.
TEST(Reflector, ACopySharesBothTables) {
    plexatest::ScriptedReflector original;
    plexatest::ScriptedReflector copy(original);
    plexatest::ScriptedReflector assigned;
    assigned = original;

    EXPECT_EQ(copy.Methods(), original.Methods());
    EXPECT_EQ(copy.Properties(), original.Properties());
    EXPECT_EQ(assigned.Methods(), original.Methods());
    EXPECT_EQ(assigned.Properties(), original.Properties());

    copy.Methods()->addMethod(
        std::make_shared<plexatest::ScriptedMethod>("m", plexatest::acceptsAll()));
    copy.Properties()->addProperty(std::make_shared<plexatest::ScriptedProperty>("p"));
    EXPECT_NE(original.Methods()->getMethod("m"), nullptr);
    EXPECT_NE(original.Properties()->getProperty("p"), nullptr);
}

TEST(Reflector, NewReflectorsHaveEmptyTablesOfTheirOwn) {
    plexatest::ScriptedReflector a;
    plexatest::ScriptedReflector b;
    // Compares handles, not contents: both tables are empty, so only their different addresses
    // show that each reflector made its own.
    EXPECT_NE(a.Methods(), b.Methods());
    EXPECT_NE(a.Properties(), b.Properties());
    EXPECT_EQ(a.Methods()->size(), 0);
    EXPECT_EQ(a.Properties()->size(), 0);
    EXPECT_EQ(a.getBaseName(), "Reflector");
}

}  // namespace
}  // namespace PlexaUnified
