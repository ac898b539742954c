// Tests of the three framework exception families.
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <type_traits>

#include "framework/CapabilitiesExceptionImpl.h"
#include "framework/DispatcherAccessExceptionImpl.h"
#include "framework/UnifiedExceptionImpl.h"

using namespace PlexaUnified;

namespace {

// Covers how the exception classes build their messages, how they are caught and how they copy.
// The interfaces are abstract and stand apart from std::exception, so a handler for std::exception
// does not see them. Compile-time checks fix that hierarchy, and a templated chain of handlers
// then confirms it with real throws. The remaining tests follow message text and shared ownership
// through copies, moves and assignments.
static_assert(!std::is_base_of_v<std::exception, UnifiedException>);
static_assert(!std::is_base_of_v<std::exception, DispatcherAccessExceptionImpl>);
static_assert(!std::is_base_of_v<std::exception, CapabilitiesExceptionImpl>);
// An abstract class cannot be caught by value, so callers have to catch these interfaces by
// reference.
static_assert(std::is_abstract_v<UnifiedException> &&
              std::is_abstract_v<DispatcherAccessException> &&
              std::is_abstract_v<CapabilitiesException>);

TEST(UnifiedException, ImplKeepsItsMessageAndNamesTheRootInterface) {
    EXPECT_EQ(UnifiedExceptionImpl().getMessage(), "");
    EXPECT_EQ(UnifiedExceptionImpl().getInterfaceName(), "UnifiedException");
    EXPECT_EQ(UnifiedExceptionImpl("disk full").getMessage(), "disk full");
}

TEST(DispatcherAccessException, MessageNameAndInterface) {
    struct Row {
        std::string name;
        std::string message;
    };
    // An empty name is accepted and inserted as it is, which leaves two spaces in a row in the
    // message.
    const Row rows[] = {
        {"serviceList",
         "An illegal attempt to access serviceList was made from a non dispatcher thread"},
        {"", "An illegal attempt to access  was made from a non dispatcher thread"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("name: '" + row.name + "'");
        DispatcherAccessExceptionImpl e(row.name);
        EXPECT_EQ(e.getMessage(), row.message);
        EXPECT_EQ(e.getName(), row.name);
        EXPECT_EQ(e.getInterfaceName(), "DispatcherAccessException");
        // Read through the root type, the name must still be that of the derived interface, so a
        // handler for UnifiedException can tell the families apart.
        const UnifiedException& root = e;
        EXPECT_EQ(root.getInterfaceName(), "DispatcherAccessException");
        EXPECT_EQ(root.getMessage(), row.message);
    }
}

TEST(CapabilitiesException, MessageCapabilityAndInterface) {
    struct Row {
        std::string capability;
        std::string message;
    };
    const Row rows[] = {
        {"telephony", "Requested operation requires the telephony capability"},
        {"", "Requested operation requires the  capability"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("capability: '" + row.capability + "'");
        CapabilitiesExceptionImpl e(row.capability);
        EXPECT_EQ(e.getMessage(), row.message);
        EXPECT_EQ(e.getCapability(), row.capability);
        EXPECT_EQ(e.getInterfaceName(), "CapabilitiesException");
        const UnifiedException& root = e;
        EXPECT_EQ(root.getInterfaceName(), "CapabilitiesException");
    }
}

// The root is reachable through the implementation base and through the specific interface, and
// both paths must end at the same address. With two root subobjects the conversion would be
// ambiguous, and a handler for UnifiedException would not match.
TEST(UnifiedException, ImplHoldsOneRootSubobject) {
    DispatcherAccessExceptionImpl d("x");
    EXPECT_EQ(&static_cast<UnifiedException&>(static_cast<UnifiedExceptionImpl&>(d)),
              &static_cast<UnifiedException&>(static_cast<DispatcherAccessException&>(d)));
    CapabilitiesExceptionImpl c("y");
    EXPECT_EQ(&static_cast<UnifiedException&>(static_cast<UnifiedExceptionImpl&>(c)),
              &static_cast<UnifiedException&>(static_cast<CapabilitiesException&>(c)));
}

// Which handler of a chain (std::exception first, as a careless caller would write it)
// catches an exception thrown by value.
template <typename Handler, typename Thrown>
std::string catcher(const Thrown& thrown) {
    try {
        // Throws a copy whose type is the static type of the argument, without const. Callers must
        // therefore pass the concrete class, and the non-const handler below can match.
        throw thrown;
    } catch (const std::exception&) {
        return "std::exception";
    } catch (Handler& e) {
        return e.getMessage();
    } catch (...) {
        return "other";
    }
}

TEST(UnifiedException, ThrownByValueIsCaughtThroughEveryFrameworkTypeButNotStdException) {
    const DispatcherAccessExceptionImpl access("serviceList");
    const std::string accessMessage = access.getMessage();
    EXPECT_EQ(catcher<UnifiedException>(access), accessMessage);
    EXPECT_EQ(catcher<UnifiedExceptionImpl>(access), accessMessage);
    EXPECT_EQ(catcher<DispatcherAccessException>(access), accessMessage);
    EXPECT_EQ(catcher<DispatcherAccessExceptionImpl>(access), accessMessage);
    // The two families are siblings, so a handler for one lets the other through to the catch-all.
    EXPECT_EQ(catcher<CapabilitiesException>(access), "other");

    const CapabilitiesExceptionImpl capability("telephony");
    EXPECT_EQ(catcher<UnifiedException>(capability), capability.getMessage());
    EXPECT_EQ(catcher<CapabilitiesException>(capability), capability.getMessage());
    EXPECT_EQ(catcher<DispatcherAccessException>(capability), "other");

    EXPECT_EQ(catcher<UnifiedException>(UnifiedExceptionImpl("plain")), "plain");
}

TEST(UnifiedException, CopiesAndAssignmentsCarryMessageAndOwnText) {
    DispatcherAccessExceptionImpl original("serviceList");
    DispatcherAccessExceptionImpl copy(original);
    EXPECT_EQ(copy.getMessage(), original.getMessage());
    EXPECT_EQ(copy.getName(), "serviceList");

    // Starts with a different name, so the checks show that assignment replaces both the message
    // and the name.
    DispatcherAccessExceptionImpl assigned("other");
    assigned = original;
    EXPECT_EQ(assigned.getMessage(), original.getMessage());
    EXPECT_EQ(assigned.getName(), "serviceList");

    CapabilitiesExceptionImpl capability("telephony");
    // Only the targets of the moves are read afterwards, since the state of a moved-from object is
    // not part of what is tested.
    CapabilitiesExceptionImpl moved(std::move(capability));
    EXPECT_EQ(moved.getCapability(), "telephony");
    EXPECT_EQ(moved.getMessage(), "Requested operation requires the telephony capability");
    CapabilitiesExceptionImpl moveAssigned("video");
    moveAssigned = std::move(moved);
    EXPECT_EQ(moveAssigned.getCapability(), "telephony");
}

TEST(UnifiedException, SharedImplKnowsItselfButCopiesDoNot) {
    auto shared = std::make_shared<DispatcherAccessExceptionImpl>("x");
    EXPECT_EQ(shared->shared_from_this(), shared);
    // Copying does not take over the link to the owning shared_ptr. The copy lives on the stack
    // without an owner, so its weak handle is empty and shared_from_this() on it would throw
    // std::bad_weak_ptr.
    DispatcherAccessExceptionImpl copy(*shared);
    EXPECT_TRUE(copy.weak_from_this().expired());

    auto capability = std::make_shared<CapabilitiesExceptionImpl>("y");
    EXPECT_EQ(capability->shared_from_this(), capability);
}

}  // namespace
