// Builder-made reflection driven through the real interpreter: every parameter kind, overloads,
// refusals with the interpreter's own messages, properties and their notifications, exceptions.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "BuilderWorld.h"
#include "HangGuard.h"
#include "framework/DispatcherAccessException.h"
#include "framework/PropertyNotifierConnection.h"
#include "interpreter/Subscription.h"
#include "reflection/ActualParameter.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ToStringConversions.h"
#include "reflection/UntypedObjectReturnValue.h"

namespace buildertest {
namespace {

using PlexaUnified::ReflectionTypeConversion::ToStringConversions::primitiveReturnTypeAsString;

// Sends slash-separated paths with typed text parameters to a builder-reflected workshop and
// compares the resulting text or error. The two table tests cover accepted and refused calls; the
// later ones cover exceptions, property sets, subscriptions, threads and object lifetime. Each
// test gets a fresh fixture, so items, titles and subscriptions do not leak between tests, but
// within a test the calls share one workshop and their order matters. Objects and callbacks are
// passed by key: they must be in the fixture's maps before a parameter can name them.
const std::string kMethodRefused =
    "\" are not valid.  Either the type of one ore more parameters entered are not correct, or "
    "the number of parameters entered is not correct.";

// Adds the step between two requests: an object returned by one call is stored under its GUID, so
// that a parameter of a later call can name it.
class BuilderCalls : public BuilderWorld {
protected:
    // Makes an item through the workshop and remembers it by GUID, as a host does.
    std::string rememberItem(const std::string& name) {
        auto made = call("Workshop/makeItem", {{"makeItem", "string", "name", name}});
        // The helper returns a value, so it cannot use the ASSERT macros, which need a void
        // function. A failed call is recorded here and the null checks below carry on.
        EXPECT_TRUE(made.ok) << made.error;
        // The cast gives an empty handle for a missing value or one of another kind, and both then
        // end in a null item.
        auto object = std::dynamic_pointer_cast<PlexaUnified::UntypedObjectReturnValue>(made.value);
        auto item = object ? object->getUnifiedBusinessObject() : nullptr;
        // Without an item nothing is entered in the map, and the caller gets the empty text in
        // place of a GUID.
        if (!item)
            return "";
        (*objects)[item->getGuid()] = item;
        return item->getGuid();
    }
};

TEST_F(BuilderCalls, EveryParameterAndResultKindTravelsThroughTheInterpreter) {
    // Both items are made before the table runs and in this order: the "items" row expects exactly
    // these two, hammer first, and the "nameOf" and "itemCount" rows pass their GUIDs.
    const std::string hammer = rememberItem("hammer");
    const std::string saw = rememberItem("saw");
    // The key "mine" is what the "listen" row passes as its parameter text. The test keeps its own
    // handle so that it can read the listener's counter afterwards.
    auto listener = std::make_shared<Listener>();
    (*callbacks)["mine"] = listener;
    struct Row {
        std::string path;
        std::vector<Param> params;
        std::string expected;
    };
    // A path with a third segment continues on the result: "mirror" turns "1,2" into "2,1", so
    // "mirror/x" answers "2". List texts are split by element type: "1;2;3" is three ints, while
    // "1,2|3,4" is two points. The float and bool rows build their expected text with the
    // library's own conversion, so they check the value and not its format. The two "describe"
    // rows differ only in parameter type, which is what picks the overload.
    const std::vector<Row> rows = {
        {"Workshop/echo", {{"echo", "string", "text", "hi"}}, "hi"},
        {"Workshop/echo", {{"echo", "std::string", "text", "hi"}}, "hi"},
        {"Workshop/add", {{"add", "int", "a", "2"}, {"add", "int", "b", "3"}}, "5"},
        {"Workshop/widen", {{"widen", "long", "value", "21"}}, "42"},
        {"Workshop/count", {{"count", "list(int)", "values", "1;2;3"}}, "3"},
        {"Workshop/half", {{"half", "float", "value", "3"}}, primitiveReturnTypeAsString(1.5f)},
        {"Workshop/negate",
         {{"negate", "bool", "value", "true"}},
         primitiveReturnTypeAsString(false)},
        {"Workshop/initial", {{"initial", "string", "text", "xyz"}}, "x"},
        {"Workshop/wide", {{"wide", "wstring", "text", "ab"}}, "ab!"},
        {"Workshop/keep", {{"keep", "securestring", "secret", "s3cret"}}, "s3cret"},
        {"Workshop/words", {}, "a;b|c"},
        {"Workshop/next", {{"next", "Colour", "colour", "Green"}}, "Blue"},
        {"Workshop/next/warm", {{"next", "Colour", "colour", "Blue"}}, "true"},
        {"Workshop/next/ordinal", {{"next", "Colour", "colour", "Red"}}, "1"},
        {"Workshop/colourCount", {{"colourCount", "list(Colour)", "c", "Red;Blue"}}, "2"},
        {"Workshop/mirror", {{"mirror", "Point", "point", "1,2"}}, "2,1"},
        {"Workshop/mirror/x", {{"mirror", "Point", "point", "1,2"}}, "2"},
        {"Workshop/pointCount", {{"pointCount", "list(Point)", "p", "1,2|3,4"}}, "2"},
        {"Workshop/nameOf", {{"nameOf", "object", "item", saw}}, "saw"},
        {"Workshop/itemCount", {{"itemCount", "list(Item)", "i", hammer + ";" + saw}}, "2"},
        {"Workshop/items", {}, "[Item " + hammer + ", Item " + saw + "]"},
        {"Workshop/listen", {{"listen", "callback", "listener", "mine"}}, "VOID"},
        {"Workshop/describe", {{"describe", "int", "value", "4"}}, "int 4"},
        {"Workshop/describe", {{"describe", "string", "value", "x"}}, "string x"},
        {"Workshop/shout", {{"shout", "string", "text", "hey"}}, "hey!"},
        {"Workshop/serviceVersion", {}, "2.5"},
        {"Workshop/numbers", {}, "1;2;3"},
    };
    for (const auto& row : rows) {
        // Several rows share a path, so the first parameter's value is added to tell them apart.
        // The emptiness check keeps rows without parameters from indexing an empty vector.
        SCOPED_TRACE(row.path + (row.params.empty() ? "" : " " + row.params[0].value));
        Outcome outcome = call(row.path, row.params);
        // Stops the whole test at the first refused call and prints the interpreter's error.
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.text, row.expected);
    }
    // The "VOID" answer of the "listen" row does not show that the callback ran; this count does,
    // and it also rules out a second call.
    EXPECT_EQ(listener->heard, 1);
    // A business-object result carries the object and its reflector.
    Outcome chained = call("Workshop/makeItem/name", {{"makeItem", "string", "name", "drill"}});
    // Runs after the table because a third item would lengthen the text that the "items" row
    // expects. The path goes straight from the new item to its name, with no rememberItem step
    // between.
    EXPECT_EQ(chained.text, "drill");
}

TEST_F(BuilderCalls, UnsuitableParametersGetTheInterpretersMessages) {
    struct Row {
        std::string path;
        std::vector<Param> params;
        std::string error;
    };
    // The shared message tail begins with the quote that closes the method name, and it is
    // compared character for character. The rows cover a missing or surplus parameter, a wrong
    // type (an int is not accepted for a "long"), and a value that fails although its type is
    // right, such as "Purple". One bad element refuses a whole list. For "title" the empty text is
    // refused, and "serviceId" is refused even with its own type because it is read-only.
    const std::vector<Row> rows = {
        {"Workshop/add",
         {{"add", "int", "a", "2"}},
         "The parameters entered for Method \"add" + kMethodRefused},
        {"Workshop/add",
         {{"add", "int", "a", "2"}, {"add", "string", "b", "3"}},
         "The parameters entered for Method \"add" + kMethodRefused},
        {"Workshop/echo",
         {{"echo", "int", "text", "1"}},
         "The parameters entered for Method \"echo" + kMethodRefused},
        {"Workshop/widen",
         {{"widen", "int", "value", "1"}},
         "The parameters entered for Method \"widen" + kMethodRefused},
        {"Workshop/next",
         {{"next", "Colour", "colour", "Purple"}},
         "The parameters entered for Method \"next" + kMethodRefused},
        {"Workshop/colourCount",
         {{"colourCount", "list(Colour)", "c", "Red;Purple"}},
         "The parameters entered for Method \"colourCount" + kMethodRefused},
        {"Workshop/nameOf",
         {{"nameOf", "null", "item", "Item"}},
         "The parameters entered for Method \"nameOf" + kMethodRefused},
        {"Workshop/describe",
         {{"describe", "bool", "value", "true"}},
         "The parameters entered for Method \"describe" + kMethodRefused},
        {"Workshop/shout",
         {{"shout", "string", "text", "too long"}},
         "The parameters entered for Method \"shout" + kMethodRefused},
        {"Workshop/words",
         {{"words", "int", "n", "1"}},
         "The parameters entered for Method \"words" + kMethodRefused},
        {"Workshop/missing", {}, "No Method or Property named \"missing\" was found."},
        {"Workshop/title",
         {{"title", "int", "t", "1"}},
         "The parameters entered for Property \"title\" are not valid.  Only one parameter can be "
         "accepted to set the Property and the type must be \"string\"."},
        {"Workshop/title",
         {{"title", "string", "t", ""}},
         "The parameters entered for Property \"title\" are not valid.  Only one parameter can be "
         "accepted to set the Property and the type must be \"string\"."},
        {"Workshop/colour",
         {{"colour", "Colour", "c", "Purple"}},
         "The parameters entered for Property \"colour\" are not valid.  Only one parameter can be "
         "accepted to set the Property and the type must be \"Colour\"."},
        {"Workshop/serviceId",
         {{"serviceId", "unsigned int", "id", "1"}},
         "The parameters entered for Property \"serviceId\" are not valid.  Only one parameter can "
         "be accepted to set the Property and the type must be \"unsigned int\"."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path + (row.params.empty() ? "" : " " + row.params[0].value));
        Outcome outcome = call(row.path, row.params);
        // On an unexpected success this prints the result text, since there is no error to show.
        ASSERT_FALSE(outcome.ok) << outcome.text;
        EXPECT_EQ(outcome.error, row.error);
    }
}

TEST_F(BuilderCalls, AThrowingMethodLetsItsExceptionPass) {
    // A refusal comes back as an Outcome with ok false, but an exception thrown inside the method
    // is not turned into one: it leaves call() itself.
    EXPECT_THROW(call("Workshop/fail"), std::runtime_error);
}

TEST_F(BuilderCalls, PropertiesReadSetAndNotifyTheirSubscribers) {
    std::vector<std::string> seen;
    // The second argument is the id handed back to the callback, hence the "t=" in the text
    // expected below.
    auto subscription = std::make_shared<PlexaUnified::Subscription>("Workshop/title", "t");
    // The callback receives a getter and not the value, so the new value is read by calling it
    // during the notification.
    subscription->setNonListPropertyCallback(
        [&seen](std::string id, std::function<std::shared_ptr<PlexaUnified::ReturnValue>()> get) {
            seen.push_back(id + "=" +
                           PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions::
                               GetReturnValueAsString(get()));
        });
    auto subscribed = interpreter->subscribe(subscription);
    ASSERT_TRUE(subscribed->isSuccess()) << subscribed->getErrorMessage();

    // The "get" prefix reads. The bare name with one parameter sets, and the answer is the value
    // after the set.
    EXPECT_EQ(call("Workshop/gettitle").text, "Workshop");
    EXPECT_EQ(call("Workshop/title", {{"title", "string", "t", "Forge"}}).text, "Forge");
    EXPECT_EQ(workshop->getTitle(), "Forge");
    // Exactly one entry: neither subscribing nor the read before the set produced a notification.
    EXPECT_EQ(seen, (std::vector<std::string>{"t=Forge"}));

    // With the "set" prefix in the path, the parameter's first field carries the prefixed name
    // too.
    EXPECT_EQ(call("Workshop/setcolour", {{"setcolour", "Colour", "c", "Green"}}).text, "Green");
    EXPECT_EQ(workshop->getColour(), Colour::Green);

    const std::string hammer = rememberItem("hammer");
    EXPECT_EQ(call("Workshop/favourite", {{"favourite", "object", "i", hammer}}).text,
              "Item " + hammer);
    // A property set takes the "null" object: it clears the property.
    EXPECT_EQ(call("Workshop/favourite", {{"favourite", "null", "i", "Item"}}).text,
              "NULL_SHARED_PTR");
    // A null object parameter is accepted here, while the "nameOf" method refuses the same type
    // and text.
    EXPECT_EQ(workshop->getFavourite(), nullptr);

    // The connection holds the property (through the getter) until it is disconnected.
    auto connection = subscribed->getResult().lock();
    // The result is a weak handle, so it is locked and checked before use.
    ASSERT_TRUE(connection);
    connection->disconnect();
    call("Workshop/title", {{"title", "string", "t", "Smithy"}});
    // Still one entry after the second title set. The colour and favourite sets in between added
    // none either, as the subscription is for the title alone.
    EXPECT_EQ(seen.size(), 1u) << "a disconnected subscriber was still told";
}

TEST_F(BuilderCalls, ListSubscribersHearEachChangeAsTheChangeFunctionDescribesIt) {
    std::vector<std::string> heard;
    auto subscription = std::make_shared<PlexaUnified::Subscription>("Workshop/items", "items");
    subscription->setBasicListPropertyCallback(
        [&heard](std::string, std::function<std::shared_ptr<PlexaUnified::ReturnValue>()>,
                 bool added, int index, int count) {
            // A bool becomes "1" or "0" in to_string, so a leading "1" means added.
            heard.push_back(std::to_string(added) + "," + std::to_string(index) + "," +
                            std::to_string(count));
        });
    auto subscribed = interpreter->subscribe(subscription);
    ASSERT_TRUE(subscribed->isSuccess()) << subscribed->getErrorMessage();
    // Making an item appends it to the workshop's list, so each of these two calls causes one
    // notification.
    rememberItem("a");
    rememberItem("b");
    // The last number counts the items in the change, not in the list: the second item arrives at
    // index 1 as "1,1,1", although the list then holds two.
    EXPECT_EQ(heard, (std::vector<std::string>{"1,0,1", "1,1,1"}));
}

TEST_F(BuilderCalls, SetsOffTheDispatcherThreadThrowAndChangeNothing) {
    auto reflector = PlexaUnified::ReflectorFactory::GetReflector(workshop);
    // The property is taken from the reflector directly, so the set below does not pass through
    // the interpreter.
    auto title = reflector->Properties()->getProperty("title");
    auto parameters = std::make_shared<PlexaUnified::ParametersCollection>();
    parameters->push_back(
        std::make_shared<PlexaUnified::ActualParameter<std::string>>("string", "t", "Elsewhere"));
    // The explicit launch policy forces another thread. A deferred task would run on the thread
    // that asks for the result, and the wait below would never report ready.
    auto set = std::async(std::launch::async, [&] {
        try {
            title->setValue(parameters);
        } catch (const PlexaUnified::DispatcherAccessException&) {
            // Only this exception type counts as success. Any other is stored in the future and
            // thrown again by get().
            return true;
        }
        return false;
    });
    // Limits the wait, so get() is reached only once the result is ready and cannot block.
    ASSERT_EQ(set.wait_for(plexatest::kHangGuard), std::future_status::ready);
    EXPECT_TRUE(set.get());
    // The title is still the initial one, so the check came before the change.
    EXPECT_EQ(workshop->getTitle(), "Workshop");
}

TEST_F(BuilderCalls, PropertiesHoldTheirObjectWeakly) {
    // The reflector is a temporary dropped at the end of this statement; the test keeps just the
    // property.
    auto property =
        PlexaUnified::ReflectorFactory::GetReflector(workshop)->Properties()->getProperty("title");
    // The interpreter is dropped too, so that nothing it holds can keep the workshop alive and
    // blur the result.
    interpreter.reset();
    std::weak_ptr<Workshop> weak = workshop;
    workshop.reset();
    EXPECT_TRUE(weak.expired()) << "a property kept its object alive";
    // The property outlives its object and can still be read: it answers a "VOID" value, not a
    // null handle.
    EXPECT_EQ(property->getValue()->getReturnType(), "VOID");
}

}  // namespace
}  // namespace buildertest
