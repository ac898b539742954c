// Tests of the property table and the three property kinds.
#include "reflection/Properties.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReflectionTestDoubles.h"
#include "framework/PropertyNotifierConnection.h"
#include "framework/PropertyNotifierImpl.h"
#include "reflection/ActualParameter.h"
#include "reflection/ListProperty.h"
#include "reflection/MutableListProperty.h"

namespace PlexaUnified {
namespace {

using plexatest::acceptsCount;
using plexatest::NotifiedProperty;
using plexatest::ScriptedProperty;

// Checks the name-keyed property table and how list, mutable-list and non-list properties behave.
// The table tests fill a Properties object with scripted doubles and look them up by name alone or
// by name plus parameters, with the one-int collection built here as the usual argument. The kind
// tests use two minimal local subclasses, and the subscription tests fire a shared notifier and
// count the callbacks that run.
std::shared_ptr<ParametersCollection> oneInt() {
    auto parameters = std::make_shared<ParametersCollection>();
    parameters->push_back(std::make_shared<ActualParameter<int>>("int", "value", 3));
    return parameters;
}

TEST(Properties, ADuplicateNameKeepsTheFirstProperty) {
    Properties properties;
    auto first = std::make_shared<ScriptedProperty>("name");
    properties.addProperty(first);
    // Adding under a taken name is a silent no-op: no exception, and the second object is simply
    // not stored.
    properties.addProperty(std::make_shared<ScriptedProperty>("name"));

    EXPECT_EQ(properties.getProperty("name"), first);
    EXPECT_EQ(properties.size(), 1);
}

TEST(Properties, NamesAreListedInByteOrderAndMatchedCaseSensitively) {
    Properties properties;
    // Added out of order on purpose. In byte order a prefix sorts first, so "a" comes before "ab"
    // and then "b".
    for (const char* name : {"b", "a", "ab"}) {
        properties.addProperty(std::make_shared<ScriptedProperty>(name));
    }
    EXPECT_EQ(properties.getPropertyNames(), (std::vector<std::string>{"a", "ab", "b"}));
    EXPECT_EQ(properties.getProperty("A"), nullptr);
    // The one-int collection would satisfy the double's default acceptance, so the empty result
    // can come only from the letter case of the name.
    EXPECT_EQ(properties.getProperty("AB", oneInt()), nullptr);
    EXPECT_EQ(properties.size(), 3);
}

TEST(Properties, LookupWithParametersAsksTheProperty) {
    Properties properties;
    auto settable = std::make_shared<ScriptedProperty>("count", acceptsCount(1));
    properties.addProperty(settable);

    EXPECT_EQ(properties.getProperty("count", oneInt()), settable);
    // The name matches, but this collection has size 0 and the property accepts exactly 1, so its
    // refusal makes the lookup come back empty.
    EXPECT_EQ(properties.getProperty("count", std::make_shared<ParametersCollection>()), nullptr);
    EXPECT_EQ(properties.getProperty("other", oneInt()), nullptr);
}

TEST(Properties, ACopyIsASeparateTable) {
    Properties original;
    auto shared = std::make_shared<ScriptedProperty>("shared");
    original.addProperty(shared);

    Properties copy(original);
    // Added after the copy is made: if both objects shared one table, the new name would show up
    // in the original as well.
    copy.addProperty(std::make_shared<ScriptedProperty>("onlyInCopy"));

    EXPECT_EQ(original.getProperty("onlyInCopy"), nullptr);
    EXPECT_EQ(original.size(), 1);
    EXPECT_EQ(copy.getProperty("shared"), shared);  // entries share the same objects
}

class AList : public ListProperty {
public:
    AList() : ListProperty("list(int)", "items", true, false) {}
    std::shared_ptr<ReturnValue> getValue() override { return {}; }
    bool acceptsSetParameters(std::shared_ptr<ParametersCollection>) override { return false; }
    std::shared_ptr<ReturnValue> setValue(std::shared_ptr<ParametersCollection>) override {
        return {};
    }
    std::weak_ptr<PropertyNotifierConnection> subscribe(
        std::function<void(bool, int, int)>) override {
        return {};
    }
};

class AMutableList : public MutableListProperty {
public:
    AMutableList() : MutableListProperty("list(Contact)", "contacts", false, false) {}
    std::shared_ptr<ReturnValue> getValue() override { return {}; }
    bool acceptsSetParameters(std::shared_ptr<ParametersCollection>) override { return false; }
    std::shared_ptr<ReturnValue> setValue(std::shared_ptr<ParametersCollection>) override {
        return {};
    }
    // The callback takes one int more than that of the plain list kind, so this override does not
    // fit the other base.
    std::weak_ptr<PropertyNotifierConnection> subscribe(
        std::function<void(bool, int, int, int)>) override {
        return {};
    }
};

TEST(PropertyKinds, OnlyAListPropertyIsAList) {
    AList list;
    AMutableList mutableList;
    NotifiedProperty single("value", std::make_shared<PropertyNotifierImpl>());

    EXPECT_TRUE(list.isList());
    // A mutable list property answers false, so code that branches on isList() does not catch it.
    EXPECT_FALSE(mutableList.isList());
    EXPECT_FALSE(single.isList());
}

TEST(PropertyKinds, FieldsAreKeptAsGiven) {
    ScriptedProperty property("name", acceptsCount(1), "std::string");
    EXPECT_EQ(property.getType(), "std::string");
    EXPECT_EQ(property.getPropertyName(), "name");
    EXPECT_FALSE(property.isReadOnly());
    EXPECT_TRUE(property.isPrimitive());

    AMutableList contacts;
    EXPECT_TRUE(contacts.isReadOnly() == false && contacts.isPrimitive() == false);
}

TEST(NonListProperty, SubscribeConnectsToTheNotifier) {
    auto notifier = std::make_shared<PropertyNotifierImpl>();
    NotifiedProperty property("value", notifier);
    NotifiedProperty copy(property);  // a copy shares the notifier

    int calls = 0;
    std::weak_ptr<PropertyNotifierConnection> handle = property.subscribe([&calls] { ++calls; });
    int copyCalls = 0;
    // The returned handle is dropped here, yet this callback still runs on both fires: the weak
    // handle does not own the connection.
    copy.subscribe([&copyCalls] { ++copyCalls; });

    notifier->fire();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(copyCalls, 1);

    // Stops the test here if the connection is gone, because lock() would then give a null pointer
    // that the next line dereferences.
    ASSERT_FALSE(handle.expired());
    handle.lock()->disconnect();
    notifier->fire();
    EXPECT_EQ(calls, 1);
    // Disconnecting one subscriber leaves the other in place: the counts go from 1 and 1 to 1 and
    // 2.
    EXPECT_EQ(copyCalls, 2);
}

// With a null notifier there is nothing to connect to, so the handle is already expired and the
// callback is not kept.
TEST(NonListProperty, WithoutANotifierSubscribeGivesAnEmptyHandle) {
    NotifiedProperty property("value", nullptr);
    EXPECT_TRUE(property.subscribe([] {}).expired());
}

}  // namespace
}  // namespace PlexaUnified
