// Request: path pieces, consumption, and parameter collections by method name.
#include "interpreter/Request.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FixtureWorld.h"

namespace interpretertest {
namespace {

using Names = std::vector<std::string>;

// getNextMethod removes and returns the front name, while the path and the last method keep their
// values from construction. For "S/a/b" the calls yield S, a and b.
TEST(Request, NamesAreTakenOffTheFrontWhilePathAndLastMethodStay) {
    Request request("S/a/b");
    EXPECT_EQ(request.getLastMethod(), "b");
    EXPECT_EQ(request.getMethodNames(), (Names{"S", "a", "b"}));
    EXPECT_EQ(request.getNextMethod(), "S");
    EXPECT_EQ(request.getMethodNames(), (Names{"a", "b"}));
    EXPECT_EQ(request.getExecutionPath(), "S/a/b");
    EXPECT_EQ(request.getLastMethod(), "b");
    EXPECT_EQ(request.getNextMethod(), "a");
    EXPECT_EQ(request.getNextMethod(), "b");
    // Past the end an empty string is returned each time, with no exception; the interpreter's
    // handling of used-up requests relies on this.
    EXPECT_EQ(request.getNextMethod(), "");
    EXPECT_EQ(request.getNextMethod(), "");
    EXPECT_TRUE(request.getMethodNames().empty());
    EXPECT_EQ(request.getLastMethod(), "b");
}

// Only the slash separates names and nothing is trimmed: " S / a b" becomes " S " and " a b", with
// the blank inside the second name kept.
TEST(Request, BlanksBelongToTheNames) {
    Request request(" S / a b");
    EXPECT_EQ(request.getMethodNames(), (Names{" S ", " a b"}));
    EXPECT_EQ(request.getLastMethod(), " a b");
}

// Parameters are stored by name and not by position in the path, so both steps called "a" get the
// same collection, and reading it for the first does not use it up.
TEST(Request, ParametersOfOneMethodKeepTheirOrderAndAreSharedByRepeatedNames) {
    Request request("S/a/a");
    auto p = intParameter(1);
    auto q = stringParameter("q");
    request.addParameterToMethod("a", p);
    request.addParameterToMethod("a", q);
    auto collection = request.getParameterCollectionByMethod("a");
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(collection->size(), 2);
    EXPECT_EQ(collection->at(0), p);
    EXPECT_EQ(collection->at(1), q);
    // Drops the service name so that the next two calls return the two "a" steps.
    request.getNextMethod();
    EXPECT_EQ(request.getParameterCollectionByMethod(request.getNextMethod()), collection);
    EXPECT_EQ(request.getParameterCollectionByMethod(request.getNextMethod()), collection);
}

TEST(Request, CollectionsAreMatchedByExactNameAndNeverReplaced) {
    Request request("S/getX");
    request.addParameterToMethod("getX", nullptr);
    EXPECT_EQ(request.getParameterCollectionByMethod("getX"), nullptr)
        << "an empty parameter creates no collection";

    auto first = std::make_shared<ParametersCollection>();
    request.addParameterCollectionToMethod("getX", first);
    // A second collection for the same name is ignored and the first stays in place.
    request.addParameterCollectionToMethod("getX", std::make_shared<ParametersCollection>());
    request.addParameterCollectionToMethod("other", nullptr);
    EXPECT_EQ(request.getParameterCollectionByMethod("getX"), first);
    EXPECT_EQ(request.getParameterCollectionByMethod("getx"), nullptr);
    EXPECT_EQ(request.getParameterCollectionByMethod("other"), nullptr);

    // Added to the collection already stored, which is the caller's own object, so its size
    // changes from 0 to 1.
    request.addParameterToMethod("getX", intParameter(1));
    EXPECT_EQ(first->size(), 1) << "the stored collection is shared with the caller";

    // Names are not checked against the path when parameters are attached.
    request.addParameterToMethod("notInPath", intParameter(2));
    EXPECT_NE(request.getParameterCollectionByMethod("notInPath"), nullptr);
}

// A copy has its own list of remaining names, so running it leaves the original ready to run. The
// collections are the same objects in both, so a parameter added to an existing one through either
// request shows up in the other.
TEST(Request, CopiesShareCollectionsAndRunSeparately) {
    Request original("S/a");
    original.addParameterToMethod("a", intParameter(1));
    Request copy = original;
    EXPECT_EQ(copy.getNextMethod(), "S");
    EXPECT_EQ(original.getMethodNames(), (Names{"S", "a"}));
    EXPECT_EQ(copy.getParameterCollectionByMethod("a"),
              original.getParameterCollectionByMethod("a"));

    // The original was never consumed, so both names move across intact.
    Request moved = std::move(original);
    EXPECT_EQ(moved.getMethodNames(), (Names{"S", "a"}));
    EXPECT_EQ(moved.getExecutionPath(), "S/a");
    // NOLINTBEGIN(bugprone-use-after-move): moving leaves the source empty.
    EXPECT_EQ(original.getExecutionPath(), "");
    EXPECT_EQ(original.getLastMethod(), "");
    EXPECT_TRUE(original.getMethodNames().empty());
    EXPECT_EQ(original.getParameterCollectionByMethod("a"), nullptr);
    // NOLINTEND(bugprone-use-after-move)
}

}  // namespace
}  // namespace interpretertest
