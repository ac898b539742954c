// Tests of parsing parameters from a type name, a parameter name and a value text.
#include "reflection/ToFormalParameterConversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ReflectionTestDoubles.h"
#include "foundation/SecureStringBuffer.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/FromStringConversions.h"
#include "reflection/ReflectorFactory.h"

namespace PlexaUnified {
namespace {

using ReflectionTypeConversion::ToFormalParameterConversions::GetFormalParameterFromStrings;
using ObjectMap = std::shared_ptr<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>;
using CallbackMap = std::shared_ptr<std::map<std::string, std::shared_ptr<UnifiedCallback>>>;
using Check = std::function<void(const std::string& type, const std::shared_ptr<FormalParameter>&)>;

// Checks how a type name, a parameter name and a value text become a typed parameter. Most tests
// go through parse, which fixes the parameter name to "p", and either run a Check on the result or
// compare it with a prepared handle. Built-in types come from a table, while objects, callbacks,
// enums, structs and plug-in lists first register factories in static registries. Failed
// conversions and throwing plug-ins must yield an empty handle; the last test calls the converters
// directly and sees their exceptions.
std::shared_ptr<FormalParameter> parse(const std::string& type, const std::string& value,
                                       ObjectMap objects = nullptr,
                                       CallbackMap callbacks = nullptr) {
    return GetFormalParameterFromStrings(type, "p", value, std::move(objects),
                                         std::move(callbacks));
}

std::string clearText(const plexa::SecureString& secure) {
    plexa::SecureStringBuffer buffer;
    secure.getClearText(buffer);
    // The return type makes a std::string copy before the local buffer is destroyed; returning the
    // pointer itself would leave it dangling.
    return buffer.c_str();
}

// The result is an ActualParameter<T> with this value, the row's type text and the name "p".
template <typename T>
Check holds(T expected) {
    // The expected value is captured by copy because the check runs after this function has
    // returned.
    return [expected](const std::string& type, const std::shared_ptr<FormalParameter>& parameter) {
        // The cast succeeds only for this exact value type, so an int parameter does not pass as a
        // Long one even when the numbers are equal.
        auto typed = std::dynamic_pointer_cast<ActualParameter<T>>(parameter);
        ASSERT_NE(typed, nullptr) << "not the expected value type";
        EXPECT_EQ(typed->getParameterType(), type);
        EXPECT_EQ(typed->getParameterName(), "p");
        EXPECT_EQ(typed->getParameterValue(), expected);
    };
}

template <typename T>
Check holdsList(std::vector<T> expected) {
    return [expected](const std::string& type, const std::shared_ptr<FormalParameter>& parameter) {
        auto typed =
            std::dynamic_pointer_cast<ActualParameter<std::shared_ptr<std::vector<T>>>>(parameter);
        ASSERT_NE(typed, nullptr) << "not the expected list type";
        EXPECT_EQ(typed->getParameterType(), type);
        // List values are held through a shared pointer, so the handle is checked first and the
        // vectors are then compared by content; comparing the handles would compare addresses.
        ASSERT_NE(typed->getParameterValue(), nullptr);
        EXPECT_EQ(*typed->getParameterValue(), expected);
    };
}

Check holdsSecret(std::string expected) {
    return [expected](const std::string& type, const std::shared_ptr<FormalParameter>& parameter) {
        auto typed = std::dynamic_pointer_cast<ActualParameter<plexa::SecureString>>(parameter);
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->getParameterType(), type);
        // Secrets are compared as clear text read through a buffer, which is why they do not go
        // through the generic check.
        EXPECT_EQ(clearText(typed->getParameterValue()), expected);
    };
}

Check holdsSecrets(std::vector<std::string> expected) {
    return [expected](const std::string&, const std::shared_ptr<FormalParameter>& parameter) {
        auto typed = std::dynamic_pointer_cast<
            ActualParameter<std::shared_ptr<std::vector<plexa::SecureString>>>>(parameter);
        ASSERT_NE(typed, nullptr);
        std::vector<std::string> texts;
        // All texts are gathered before the comparison, so a wrong count, order or content shows
        // up in one message.
        for (const auto& secure : *typed->getParameterValue())
            texts.push_back(clearText(secure));
        EXPECT_EQ(texts, expected);
    };
}

// An empty handle is how parsing reports failure; it carries no reason, so the rows that use this
// check show only that the input was refused.
Check isEmpty() {
    return [](const std::string&, const std::shared_ptr<FormalParameter>& parameter) {
        EXPECT_EQ(parameter, nullptr);
    };
}

TEST(GetFormalParameterFromStrings, BuiltInTypeNames) {
    struct Case {
        std::string type;
        std::string value;
        // Storing the check as a function lets one table hold rows whose expected value types
        // differ.
        Check check;
    };
    // Type names match exactly, so "INT" gives nothing. "long" has a 32-bit range: 2147483647
    // passes and 2147483648 is refused. A char takes the first character of the text, or nul when
    // the text is empty, while an empty int is refused. Text lists split at "|", so "a;b|c" holds
    // "a;b" and "c"; number, char and bool lists split at ";", so "ab;xy" holds 'a' and 'x'.
    const std::vector<Case> cases = {
        {"int", "42", holds<int>(42)},
        {"INT", "42", isEmpty()},
        {"int", "4x", isEmpty()},
        {"int", "", isEmpty()},
        {"unsigned int", "4000000000", holds<unsigned int>(4000000000u)},
        {"unsigned int", "-1", isEmpty()},
        {"float", "1.5", holds<float>(1.5f)},
        {"bool", "true", holds<bool>(true)},
        {"bool", "0", holds<bool>(false)},
        {"bool", "maybe", isEmpty()},
        {"long", "2147483647", holds<Long>(2147483647)},
        {"long", "-2147483648", holds<Long>(-2147483647 - 1)},
        {"long", "2147483648", isEmpty()},
        {"long long", "9223372036854775807", holds<long long>(9223372036854775807LL)},
        {"char", "xyz", holds<char>('x')},
        {"char", "", holds<char>('\0')},
        {"string", "a b", holds<std::string>("a b")},
        {"std::string", "", holds<std::string>("")},
        {"wstring", "h\xC3\xA9", holds<std::wstring>(L"h\u00E9")},
        {"std::wstring", "w", holds<std::wstring>(L"w")},
        {"securestring", "s3cret", holdsSecret("s3cret")},
        {"plexa::SecureString", "", holdsSecret("")},
        {"list(int)", "1;2;3", holdsList<int>({1, 2, 3})},
        {"list(int)", "7", holdsList<int>({7})},
        {"list(int)", "1|2", isEmpty()},    // "|" does not separate numbers
        {"list(int)", "1; 2", isEmpty()},   // the piece " 2" is converted untrimmed, and refused
        {"list(int)", "1;x;3", isEmpty()},  // one rejected element rejects the list
        {"list(char)", "ab;xy", holdsList<char>({'a', 'x'})},
        {"list(string)", "a;b|c", holdsList<std::string>({"a;b", "c"})},
        {"list(std::string)", "a| b", holdsList<std::string>({"a", " b"})},
        {"list(wstring)", "x|y", holdsList<std::wstring>({L"x", L"y"})},
        {"list(std::wstring)", "x", holdsList<std::wstring>({L"x"})},
        {"list(securestring)", "p|q", holdsSecrets({"p", "q"})},
        {"list(plexa::SecureString)", "r", holdsSecrets({"r"})},
        {"list(unsigned int)", "0;4294967295", holdsList<unsigned int>({0u, 4294967295u})},
        {"list(float)", "0.5;-2", holdsList<float>({0.5f, -2.0f})},
        {"list(bool)", "true;0", holdsList<bool>({true, false})},
        {"list(long)", "-1;2147483647", holdsList<Long>({-1, 2147483647})},
        {"list(long)", "1;2147483648", isEmpty()},
        {"list(long long)", "-9223372036854775808",
         holdsList<long long>({-9223372036854775807LL - 1})},
        {"double", "1.0", isEmpty()},
        {"", "", isEmpty()},
        {"list(Unregistered.Element)", "a", isEmpty()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type \"" + c.type + "\", value \"" + c.value + "\"");
        // The row's type text goes to the check too, because a parameter must report the spelling
        // it was asked for: "std::string" is not normalised to "string".
        c.check(c.type, parse(c.type, c.value));
    }
}

// For type "object" the value text is a key into the objects map. The interface name of the object
// found there selects the reflector, and its toFormalParameter makes the result.
TEST(GetFormalParameterFromStrings, ObjectsAreMadeByTheirReflectors) {
    // Its name is "plugin-name" although parse asks for "p": the reflector's parameter must come
    // back as it is, not renamed or rebuilt.
    auto made =
        std::make_shared<ActualParameter<std::string>>("Contact", "plugin-name", "from reflector");
    ReflectorFactory::AddReflectorFactoryMethod(
        "TFP.Contact", [made](std::shared_ptr<UnifiedBusinessObject>) {
            return std::make_shared<plexatest::ScriptedReflector>([made] { return made; });
        });
    ReflectorFactory::AddReflectorFactoryMethod(
        "TFP.Throwing", [](std::shared_ptr<UnifiedBusinessObject>) {
            return std::make_shared<plexatest::ScriptedReflector>(
                []() -> std::shared_ptr<FormalParameter> {
                    // Thrown while the parameter is being made, after the reflector was found, so
                    // the parser has to guard that step as well as the lookup.
                    throw std::runtime_error("plug-in failure");
                });
        });
    auto objects =
        std::make_shared<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>();
    (*objects)["known"] = std::make_shared<plexatest::FakeBusinessObject>("TFP.Contact", "1");
    (*objects)["unreflected"] =
        std::make_shared<plexatest::FakeBusinessObject>("TFP.NoReflector", "2");
    (*objects)["throwing"] = std::make_shared<plexatest::FakeBusinessObject>("TFP.Throwing", "3");
    (*objects)["empty"] = nullptr;

    struct Case {
        const char* label;
        ObjectMap objects;
        const char* value;
        std::shared_ptr<FormalParameter> expected;
    };
    // Only the first row succeeds. The others each stop for a different reason: no map, no such
    // key, no reflector for the interface name, a null object, and an exception.
    const Case cases[] = {
        {"known key", objects, "known", made},
        {"no objects map", nullptr, "known", nullptr},
        {"missing key", objects, "absent", nullptr},
        {"no registered reflector", objects, "unreflected", nullptr},
        {"empty object handle", objects, "empty", nullptr},
        {"toFormalParameter throws", objects, "throwing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(parse("object", c.value, c.objects), c.expected);
    }
}

TEST(GetFormalParameterFromStrings, CallbacksAreMadeByTheirReflectors) {
    // An int parameter answers a "callback" request here, which shows that the parser does not
    // check what type the reflector produces.
    auto made = std::make_shared<ActualParameter<int>>("Listener", "plugin-name", 9);
    ReflectorFactory::AddReflectorFactoryMethodForCallback(
        "TFP.Listener", [made](std::shared_ptr<UnifiedCallback>) {
            return std::make_shared<plexatest::ScriptedReflector>([made] { return made; });
        });
    auto callbacks = std::make_shared<std::map<std::string, std::shared_ptr<UnifiedCallback>>>();
    (*callbacks)["onChange"] = std::make_shared<plexatest::FakeCallback>("TFP.Listener");
    (*callbacks)["other"] = std::make_shared<plexatest::FakeCallback>("TFP.UnknownListener");

    EXPECT_EQ(parse("callback", "onChange", nullptr, callbacks), made);
    EXPECT_EQ(parse("callback", "onChange", nullptr, nullptr), nullptr);
    EXPECT_EQ(parse("callback", "missing", nullptr, callbacks), nullptr);
    // The key exists, but no reflector is registered for the callback's interface name, so the
    // result is empty just as for a missing key.
    EXPECT_EQ(parse("callback", "other", nullptr, callbacks), nullptr);
}

// With type "null" the value text is not data: it names the business object type whose null
// parameter is wanted, and an unregistered name gives nothing.
TEST(GetFormalParameterFromStrings, NullNamesTheBusinessObjectType) {
    auto nullContact = std::make_shared<ActualParameter<std::string>>("Contact", "null", "");
    ActualParameterFactory::AddActualParameterFactoryMethodForNullUnifiedBusinessObject(
        "TFP.NullContact", [nullContact] { return nullContact; });

    EXPECT_EQ(parse("null", "TFP.NullContact"), nullContact);
    EXPECT_EQ(parse("null", "TFP.Unregistered"), nullptr);
}

TEST(GetFormalParameterFromStrings, EnumsAndStructsComeFromTheirFactories) {
    std::vector<std::string> seen;
    auto enumValue = std::make_shared<ActualParameter<int>>("Presence", "e", 2);
    auto structValue = std::make_shared<ActualParameter<int>>("Point", "s", 3);
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum("TFP.Presence",
                                                                   [&](std::string v) {
                                                                       seen.push_back("enum " + v);
                                                                       return enumValue;
                                                                   });
    ActualParameterFactory::AddActualParameterFactoryMethodForStruct(
        "TFP.Point", [&](std::string v) {
            // The factory receives "1,2" whole; taking the fields apart is its own job.
            seen.push_back("struct " + v);
            return structValue;
        });
    // A plug-in type whose name begins with "list(" is found as an enumeration first.
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum(
        "list(TFP.Flags)", [&](std::string v) {
            seen.push_back("enum-list-named " + v);
            return enumValue;
        });
    // Leaves no entry in the log, so the final comparison covers just the three factories that
    // return a value.
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum(
        "TFP.ThrowingEnum",
        [](std::string) -> std::shared_ptr<FormalParameter> { throw std::runtime_error("x"); });

    EXPECT_EQ(parse("TFP.Presence", "Away"), enumValue);
    EXPECT_EQ(parse("TFP.Point", "1,2"), structValue);
    // The name is looked up whole before it is treated as a list, so the factory gets "a;b"
    // unsplit.
    EXPECT_EQ(parse("list(TFP.Flags)", "a;b"), enumValue);
    EXPECT_EQ(parse("TFP.ThrowingEnum", "x"), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"enum Away", "struct 1,2", "enum-list-named a;b"}));
}

// The element name is what lies between "list(" and the last character, whatever that character
// is: "list(TFP.Elem]" and "list(TFP.Elemx" both look up "TFP.Elem". In "list(x" the x is dropped
// and in "list(" nothing is left, so both look up the empty name.
TEST(GetFormalParameterFromStrings, PluginListsDropTheFinalCharacterWhateverItIs) {
    struct Case {
        const char* type;
        const char* element;
    };
    const Case cases[] = {
        {"list(TFP.Elem)", "TFP.Elem"},
        {"list(TFP.Elem]", "TFP.Elem"},
        {"list(TFP.Elemx", "TFP.Elem"},
        {"list(", ""},
        {"list(x", ""},
    };
    std::vector<std::string> asked;
    // Builds a factory that logs the tag it was registered with, so the log shows which
    // registration a type name reached. The tag is copied into the factory, which outlives this
    // call.
    auto record = [&asked](const std::string& tag) {
        return [&asked, tag](std::string value) {
            asked.push_back(tag + ":" + value);
            return std::make_shared<ActualParameter<std::string>>("plugin list", "l", value);
        };
    };
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfEnum("TFP.Elem",
                                                                         record("TFP.Elem"));
    // Registered for structs rather than enums, so the last two rows also show that the search
    // goes on after the enum lookup finds nothing.
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfStruct("", record("<empty>"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each row compares the whole log, so entries from the row before would make it fail.
        asked.clear();
        auto parameter = parse(c.type, "v1;v2");
        ASSERT_NE(parameter, nullptr);
        // Tests the first character of the C string: an empty element name is logged under the tag
        // "<empty>". The value "v1;v2" arrives unsplit.
        EXPECT_EQ(asked, (std::vector<std::string>{std::string(*c.element ? c.element : "<empty>") +
                                                   ":v1;v2"}));
    }
}

// All four kinds are registered under one element name. The first returns null, the next two
// throw, and the search must treat each of these as a miss and go on until the struct factory
// answers.
TEST(GetFormalParameterFromStrings, PluginListAttemptsRunInOrderAndSurviveExceptions) {
    std::vector<std::string> tried;
    auto objectsMap =
        std::make_shared<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>();
    auto callbacksMap = std::make_shared<std::map<std::string, std::shared_ptr<UnifiedCallback>>>();
    auto found = std::make_shared<ActualParameter<int>>("list(TFP.Item)", "l", 1);

    ActualParameterFactory::AddActualParameterFactoryMethodForListOfUnifiedBusinessObject(
        "TFP.Item",
        [&](std::string, ActualParameterFactory::ObjectMap) -> std::shared_ptr<FormalParameter> {
            tried.push_back("objects");
            return nullptr;
        });
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfCallback(
        "TFP.Item",
        [&](std::string, ActualParameterFactory::CallbackMap) -> std::shared_ptr<FormalParameter> {
            tried.push_back("callbacks");
            throw std::runtime_error("callback list failure");
        });
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfEnum(
        "TFP.Item", [&](std::string) -> std::shared_ptr<FormalParameter> {
            tried.push_back("enums");
            throw std::runtime_error("enum list failure");
        });
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfStruct(
        "TFP.Item", [&](std::string) {
            tried.push_back("structs");
            return found;
        });

    struct Case {
        const char* label;
        ObjectMap objects;
        CallbackMap callbacks;
        std::vector<std::string> tried;
    };
    // A kind that needs a map is skipped when that map is null, so without maps only enums and
    // structs are tried. The maps passed here are empty, which shows that being present is enough.
    const Case cases[] = {
        {"both maps", objectsMap, callbacksMap, {"objects", "callbacks", "enums", "structs"}},
        {"no maps", nullptr, nullptr, {"enums", "structs"}},
        {"callbacks only", nullptr, callbacksMap, {"callbacks", "enums", "structs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tried.clear();
        EXPECT_EQ(parse("list(TFP.Item)", "a;b", c.objects, c.callbacks), found);
        // Compares order as well as content, so trying the kinds in another order fails even
        // though the same parameter is found.
        EXPECT_EQ(tried, c.tried);
    }
}

// Both kinds know the same element name. With an objects map, even an empty one, the object
// factory answers and its result is returned; without the map that attempt is skipped and the enum
// factory's parameter comes back.
TEST(GetFormalParameterFromStrings, ThePluginListOfObjectsWinsWhenItAnswers) {
    auto fromObjects = std::make_shared<ActualParameter<int>>("list(TFP.Member)", "l", 1);
    auto fromEnums = std::make_shared<ActualParameter<int>>("list(TFP.Member)", "l", 2);
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfUnifiedBusinessObject(
        "TFP.Member", [&](std::string, ActualParameterFactory::ObjectMap) { return fromObjects; });
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfEnum(
        "TFP.Member", [&](std::string) { return fromEnums; });
    auto objects =
        std::make_shared<std::map<std::string, std::shared_ptr<UnifiedBusinessObject>>>();

    EXPECT_EQ(parse("list(TFP.Member)", "a", objects), fromObjects);
    EXPECT_EQ(parse("list(TFP.Member)", "a"), fromEnums);
}

TEST(GetFormalParameterFromStrings, ParsesOnManyThreadsOnceTheRegistriesAreFilled) {
    // Registered before the first thread starts, so the threads only read the registries. A
    // registration made while they run would not be covered by this test.
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum(
        "TFP.Threads", [](std::string v) {
            return std::make_shared<ActualParameter<std::string>>("TFP.Threads", "e", v);
        });
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    // One slot per thread, so the counters need no lock. The vector must not be resized while the
    // threads run.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it. The reference to
        // failures stays valid because the threads are joined before it goes out of scope.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kRounds; ++i) {
                // Parses a different number in each round, so a result mixed up between rounds or
                // threads is likely to show as a wrong value and not pass unnoticed.
                auto number = std::dynamic_pointer_cast<ActualParameter<int>>(
                    parse("int", std::to_string(i)));
                auto list = parse("list(long)", "1;2;3");
                auto plugin = std::dynamic_pointer_cast<ActualParameter<std::string>>(
                    parse("TFP.Threads", "x"));
                // The null tests come before the reads, so a failed parse is counted and not
                // dereferenced.
                if (!number || number->getParameterValue() != i || !list || !plugin ||
                    plugin->getParameterValue() != "x") {
                    ++failures[t];
                }
            }
        });
    }
    // Joining makes the counts safe to read below, and it is required in any case: destroying a
    // joinable std::thread ends the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

// Pieces between separators are kept even when empty: "a||b" gives three strings, and ";x" gives a
// nul character and 'x'.
TEST(FromStringConversions, ListsKeepEmptyPiecesAsElements) {
    using namespace ReflectionTypeConversion::FromStringConversions;
    EXPECT_EQ(*parameterTypeStringAsListOfPrimitiveTypeString("a||b"),
              (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(*parameterTypeStringAsListOfPrimitiveTypeChar(";x"), (std::vector<char>{'\0', 'x'}));
    // An empty piece is not a number, so the int list throws. Through parse the same kind of
    // failure shows up as an empty handle, as for "1;x;3" in the table above.
    EXPECT_THROW(parameterTypeStringAsListOfPrimitiveTypeInt("1;;2"), std::invalid_argument);
    // One below the 32-bit minimum: the text is a valid number, so the error is the range and not
    // the format.
    EXPECT_THROW(parameterTypeStringAsPrimitiveTypeLong("-2147483649"), std::out_of_range);
}

}  // namespace
}  // namespace PlexaUnified
