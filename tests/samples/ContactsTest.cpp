// The Contacts sample plug-in driven through the factory and the interpreter.
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SampleWorld.h"
#include "framework/DispatcherAccessException.h"
#include "interpreter/ReflectionCallback.h"
#include "interpreter/Subscription.h"
#include "reflection/Properties.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"

namespace {

using samplestest::Outcome;
using samplestest::Param;
using samplestest::SampleWorld;

// The tail of the message for parameters that fit no overload. Rows look for it inside the error,
// so it must match the framework's text character for character, spelling and double blank
// included.
const char* const kInvalidMethodParameters =
    "are not valid.  Either the type of one ore more parameters entered are not correct, or the "
    "number of parameters entered is not correct.";

// Tests drive the service by path, such as "ContactService/findContact/email", where each
// parameter names the step it belongs to. Contacts added in a test live in that test's world, so
// counts and indexes start from an empty list.
class Contacts : public SampleWorld {
protected:
    // The card is one text, "name;email" or "name;email;phone", which is converted to a
    // ContactCard before addContact runs. A text that cannot be converted gives a failed Outcome,
    // a duplicate e-mail a successful one that holds null.
    Outcome add(const std::string& card) {
        return call("ContactService/addContact", {{"addContact", "ContactCard", "card", card}});
    }
};

TEST_F(Contacts, SampleServicesAreLoadedFromTheResourcesTree) {
    // The comparison depends on order: the names come back sorted alphabetically, not by service
    // id.
    EXPECT_EQ(interpreter->getSupportedServiceNames(),
              (std::vector<std::string>{"AccountService", "ContactService", "PresenceService"}));
    const std::vector<std::pair<std::string, std::string>> ids = {
        {"ContactService", "12"}, {"PresenceService", "14"}, {"AccountService", "16"}};
    for (const auto& [name, id] : ids) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(name + "/serviceId").text, id);
        EXPECT_EQ(call(name + "/serviceName").text, name);
        EXPECT_EQ(call(name + "/available").text, "true");
    }
    EXPECT_EQ(call("ContactService/contacts").text, "[]");
}

TEST_F(Contacts, AddedContactIsFoundByEmailOrDisplayName) {
    Outcome added = add("Alice Liddell;alice@example.com;+44 1865 270000");
    ASSERT_TRUE(added.ok) << added;
    std::string guid = guidOf(added);
    EXPECT_EQ(added.text, "Contact " + guid);

    // The query belongs to the findContact step, and the steps after it read from the contact that
    // was found. Queries ignore case for both e-mail and display name, while the values read back
    // keep the case in which they were added.
    const std::vector<std::tuple<std::string, std::string, std::string>> rows = {
        {"alice@example.com", "findContact/displayName", "Alice Liddell"},
        {"ALICE@Example.com", "findContact/email", "alice@example.com"},
        {"alice liddell", "findContact/phone", "+44 1865 270000"},
        {"alice@example.com", "findContact/card/email", "alice@example.com"},
        {"alice@example.com", "findContact/presence", "Offline"},
        {"alice@example.com", "findContact", "Contact " + guid},
    };
    for (const auto& [query, steps, expected] : rows) {
        SCOPED_TRACE(steps + " " + query);
        Outcome found =
            call("ContactService/" + steps, {{"findContact", "string", "query", query}});
        ASSERT_TRUE(found.ok) << found;
        EXPECT_EQ(found.text, expected);
    }

    // A path can also start at an object instead of a service: the parameter named
    // UnifiedBusinessObject carries the guid that selects it.
    Outcome byGuid = call("UnifiedBusinessObject/displayName",
                          {{"UnifiedBusinessObject", "string", "guid", guid}});
    EXPECT_EQ(byGuid.text, "Alice Liddell") << byGuid;
}

TEST_F(Contacts, BadOrDuplicateInputIsRefused) {
    // This contact is what the duplicate row collides with and what the read-only row finds by
    // name.
    ASSERT_TRUE(add("Alice;alice@example.com").ok);

    struct Row {
        std::string what;
        std::string path;
        std::vector<Param> params;
        bool ok;
        std::string expected;  // the text, or a part of the error message
    };
    const std::vector<Row> rows = {
        {"duplicate e-mail",
         "ContactService/addContact",
         {{"addContact", "ContactCard", "card", "Other;ALICE@example.com"}},
         true,
         "NULL_SHARED_PTR"},
        {"card without e-mail",
         "ContactService/addContact",
         {{"addContact", "ContactCard", "card", "Just a name"}},
         false,
         "no parameter"},
        {"card with a bad e-mail",
         "ContactService/addContact",
         {{"addContact", "ContactCard", "card", "Bob;bob at example.com"}},
         false,
         "no parameter"},
        {"card with four fields",
         "ContactService/addContact",
         {{"addContact", "ContactCard", "card", "Bob;bob@example.com;555;extra"}},
         false,
         "no parameter"},
        {"card with an empty name",
         "ContactService/addContact",
         {{"addContact", "ContactCard", "card", " ;bob@example.com"}},
         false,
         "no parameter"},
        {"list with one bad card",
         "ContactService/importContacts",
         {{"importContacts", "list(ContactCard)", "cards", "Bob;bob@example.com|Carl"}},
         false,
         "no parameter"},
        {"blanks around fields",
         "ContactService/addContact/displayName",
         {{"addContact", "ContactCard", "card", "  Bob Brown ; bob@example.com "}},
         true,
         "Bob Brown"},
        {"two texts with a bad e-mail",
         "ContactService/addContact",
         {{"addContact", "string", "name", "Bob"}, {"addContact", "string", "email", "bob"}},
         false,
         kInvalidMethodParameters},
        {"wrong parameter type",
         "ContactService/addContact",
         {{"addContact", "int", "n", "3"}},
         false,
         kInvalidMethodParameters},
        {"unknown contact",
         "ContactService/findContact",
         {{"findContact", "string", "query", "nobody"}},
         true,
         "NULL_SHARED_PTR"},
        {"step after no contact",
         "ContactService/findContact/displayName",
         {{"findContact", "string", "query", "nobody"}},
         false,
         "Cannot execute method or property \"displayName\""},
        {"read-only e-mail",
         "ContactService/findContact/email",
         {{"findContact", "string", "query", "Alice"}, {"email", "string", "e", "x@y"}},
         false,
         "Only one parameter can be accepted to set the Property and the type must be "
         "\"string\"."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Outcome outcome = call(row.path, row.params);
        // Stops at the first row with the wrong outcome, because later rows and the final count
        // depend on what the earlier ones left behind.
        ASSERT_EQ(outcome.ok, row.ok) << outcome;
        if (row.ok)
            EXPECT_EQ(outcome.text, row.expected);
        else
            EXPECT_NE(outcome.error.find(row.expected), std::string::npos) << outcome;
    }
    // Alice from the start plus Bob Brown from the row with blanks. The list with one bad card
    // added nothing, not even its valid first card.
    EXPECT_EQ(call("ContactService/contactCount").text, "2");
}

TEST_F(Contacts, ListChangesReachSubscribers) {
    // Each entry holds whether items were added, the index of the first one and how many were
    // affected. The last number is the size of the change, not of the list.
    std::vector<std::tuple<bool, int, int>> changes;
    std::vector<std::string> counts;
    auto listSubscription =
        std::make_shared<PlexaUnified::Subscription>("ContactService/contacts", "contacts");
    listSubscription->setBasicListPropertyCallback(
        [&](std::string, std::function<std::shared_ptr<PlexaUnified::ReturnValue>()>, bool added,
            int index, int count) { changes.emplace_back(added, index, count); });
    ASSERT_TRUE(subscribe(listSubscription)->isSuccess());
    auto countSubscription =
        std::make_shared<PlexaUnified::Subscription>("ContactService/contactCount", "count");
    // The callback receives a getter, not a value, so the count is read at the moment of the
    // notification and later changes cannot alter what was recorded.
    countSubscription->setNonListPropertyCallback(
        [&](std::string, std::function<std::shared_ptr<PlexaUnified::ReturnValue>()> get) {
            counts.push_back(PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions::
                                 GetReturnValueAsString(get()));
        });
    ASSERT_TRUE(subscribe(countSubscription)->isSuccess());

    // The third card repeats Ann's e-mail in another case. It is skipped and the other two are
    // imported, whereas a malformed card makes the whole import fail.
    Outcome imported =
        call("ContactService/importContacts",
             {{"importContacts", "list(ContactCard)", "cards",
               "Ann;ann@example.com|Ben;ben@example.com|Ann again;ANN@example.com"}});
    EXPECT_EQ(imported.text, "2") << imported;
    Outcome listed = call("ContactService/contacts");
    ASSERT_TRUE(listed.ok);
    // "[Contact " is 9 characters long, so the guid runs from index 9 up to the first comma. With
    // "[Contact 57, Contact 58]" the comma is at 11 and 11 - 9 = 2 characters give "57".
    std::string annGuid = listed.text.substr(9, listed.text.find(',') - 9);  // "[Contact <g>, ..."

    EXPECT_EQ(call("ContactService/removeContact",
                   {{"removeContact", "string", "email", "ben@example.com"}})
                  .text,
              "true");
    // The type name selects the overload: list(Contact) takes guids, list(string) below takes
    // e-mail addresses.
    EXPECT_EQ(call("ContactService/removeContacts",
                   {{"removeContacts", "list(Contact)", "contacts", annGuid}})
                  .text,
              "1");
    // Both contacts are gone by now, so nothing is removed and neither subscriber is notified.
    EXPECT_EQ(call("ContactService/removeContacts", {{"removeContacts", "list(string)", "emails",
                                                      "ann@example.com|ben@example.com"}})
                  .text,
              "0");

    using Change = std::tuple<bool, int, int>;
    // The import is reported as one range of two at index 0. Removing Ben then takes one item at
    // index 1, and removing Ann one at index 0.
    EXPECT_EQ(changes, (std::vector<Change>{{true, 0, 2}, {false, 1, 1}, {false, 0, 1}}));
    // The import raises a single notification with the final count, so "2" appears without a "1"
    // before it.
    EXPECT_EQ(counts, (std::vector<std::string>{"2", "1", "0"}));
}

TEST_F(Contacts, SelectionTakesContactsOfTheServiceOrNull) {
    std::string ann = guidOf(add("Ann;ann@example.com"));
    std::string ben = guidOf(add("Ben;ben@example.com"));

    // Setting the property returns its new value, so one call both selects Ben and shows the
    // selection.
    EXPECT_EQ(
        call("ContactService/selectedContact", {{"selectedContact", "object", "contact", ben}})
            .text,
        "Contact " + ben);
    EXPECT_EQ(call("ContactService/selectedContact/displayName").text, "Ben");
    // A parameter of type "null" carries the class name in its value, here "Contact", and clears
    // the selection.
    EXPECT_EQ(
        call("ContactService/selectedContact", {{"selectedContact", "null", "none", "Contact"}})
            .text,
        "NULL_SHARED_PTR");

    ASSERT_EQ(call("ContactService/removeContact", {{"removeContact", "object", "c", ann}}).text,
              "true");
    // Ann was removed just above, so her guid no longer yields a Contact that the property
    // accepts. The refusal therefore reads as a type error.
    Outcome refused =
        call("ContactService/selectedContact", {{"selectedContact", "object", "c", ann}});
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("the type must be \"Contact\""), std::string::npos) << refused;

    call("ContactService/selectedContact", {{"selectedContact", "object", "c", ben}});
    call("ContactService/removeContact", {{"removeContact", "object", "c", ben}});
    // Removing the selected contact also clears the selection, so the property does not go on
    // pointing at a contact outside the list.
    EXPECT_EQ(call("ContactService/selectedContact").text, "NULL_SHARED_PTR");
}

TEST_F(Contacts, ContactPropertiesTakeTheirOwnTypes) {
    std::string guid = guidOf(add("Carol Ann;carol@example.com"));
    // The guid is needed in each row and is converted to a number further down, so the test cannot
    // go on without it.
    ASSERT_FALSE(guid.empty());
    // Chris has to be added directly after Carol, because the search by initial below expects his
    // guid to be hers plus one.
    add("Chris;chris@example.com");
    add("Dave;dave@example.com");

    struct Row {
        std::string path;
        std::vector<Param> params;
        std::string expected;
    };
    // The rows build on each other. The last one sets nothing: it reads the card back and finds
    // the display name and phone written by the rows before it. The nickname and the favourite
    // flag are not part of a card.
    const std::vector<Row> rows = {
        {"UnifiedBusinessObject/nickname",
         {{"nickname", "wstring", "n", "Caro\xC3\xA9"}},
         "Caro\xC3\xA9"},
        {"UnifiedBusinessObject/favourite", {{"favourite", "bool", "f", "true"}}, "true"},
        {"UnifiedBusinessObject/phone", {{"phone", "string", "p", "555-0100"}}, "555-0100"},
        {"UnifiedBusinessObject/displayName", {{"displayName", "string", "d", "Carol"}}, "Carol"},
        {"UnifiedBusinessObject/card", {}, "Carol;carol@example.com;555-0100"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        auto params = row.params;
        // The guid parameter selects the object, while the row's own parameter, if it has one,
        // sets the property named by the last step.
        params.push_back({"UnifiedBusinessObject", "string", "guid", guid});
        Outcome outcome = call(row.path, params);
        ASSERT_TRUE(outcome.ok) << outcome;
        EXPECT_EQ(outcome.text, row.expected);
    }
    // The lower case initial matches Carol and Chris, listed in the order they were added. If
    // Carol's guid is "57", the expected text is "[Contact 57, Contact 58]".
    EXPECT_EQ(call("ContactService/findContactsByInitial",
                   {{"findContactsByInitial", "char", "initial", "c"}})
                  .text,
              "[Contact " + guid + ", Contact " + std::to_string(std::stoi(guid) + 1) + "]");
    EXPECT_EQ(call("ContactService/contactAt/email", {{"contactAt", "int", "index", "2"}}).text,
              "dave@example.com");
    // Indexes start at 0, so with three contacts 2 is Dave and 3 is just past the end. That gives
    // null, not an error.
    EXPECT_EQ(call("ContactService/contactAt", {{"contactAt", "int", "index", "3"}}).text,
              "NULL_SHARED_PTR");
    EXPECT_EQ(call("ContactService/setContactPresence",
                   {{"setContactPresence", "string", "email", "dave@example.com"},
                    {"setContactPresence", "string", "status", "Away"}})
                  .text,
              "true");
    // The status was set through the service by e-mail and is read here from the contact itself,
    // so both must refer to the same contact.
    EXPECT_EQ(call("ContactService/contactAt/presence", {{"contactAt", "int", "index", "2"}}).text,
              "Away");
}

TEST_F(Contacts, ListenerMadeByNameHearsAdditionsAndRemovals) {
    auto made = interpreter->createReflectionCallback("ContactListener");
    auto listener = std::dynamic_pointer_cast<PlexaUnified::UnifiedCallback>(made);
    ASSERT_TRUE(listener);
    (*callbacks)["mine"] = listener;
    // A "callback" parameter carries a name, which is looked up among the registered callbacks.
    // The listener therefore has to be stored under "mine" before this call.
    ASSERT_TRUE(call("ContactService/addContactListener",
                     {{"addContactListener", "callback", "listener", "mine"}})
                    .ok);

    std::string guid = guidOf(add("Eve;eve@example.com"));
    call("ContactService/removeContact", {{"removeContact", "string", "e", "eve@example.com"}});

    // The listener was made by name and its concrete class is not used here, so its properties are
    // read by name through a reflector.
    auto reflector = PlexaUnified::ReflectorFactory::GetReflectorForCallback(listener);
    ASSERT_TRUE(reflector);
    auto read = [&](const std::string& name) {
        return PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions::
            GetReturnValueAsString(reflector->Properties()->getProperty(name)->getValue());
    };
    EXPECT_EQ(read("notifications"), "2");
    // One addition and one removal make the two notifications, and the removal came last. Its text
    // still carries the guid of the contact that has just left the list.
    EXPECT_EQ(read("lastNotification"), "removed Contact " + guid);
}

TEST_F(Contacts, ChangesOffTheDispatcherThreadAreRefused) {
    // The call runs on a thread of its own. An exception thrown there is kept in the future and
    // thrown again by get() below, on the test thread.
    auto attempt = std::async(std::launch::async, [this] { return add("Off;off@example.com"); });
    ASSERT_EQ(attempt.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The exception passes through the call instead of becoming a failed Outcome, so get() throws
    // and there is no error text to examine.
    EXPECT_THROW(attempt.get(), PlexaUnified::DispatcherAccessException);
    // Read on the dispatcher thread, where access is allowed. The refused call must not have added
    // the contact before it threw.
    EXPECT_EQ(call("ContactService/contactCount").text, "0");
}

}  // namespace
