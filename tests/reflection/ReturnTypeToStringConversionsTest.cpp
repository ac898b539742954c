// Tests of rendering return values and business objects as text.
#include "reflection/ReturnTypeToStringConversions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ReflectionTestDoubles.h"
#include "TovikCoreUtils/StringUtils.h"
#include "reflection/ListReturnValue.h"
#include "reflection/ToStringConversions.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaUnified {
namespace {

using ReflectionTypeConversion::ReturnTypeToStringConversions::GetReturnValueAsString;
namespace to = ReflectionTypeConversion::ToStringConversions;

// Checks that return values, primitive values and business objects turn into the expected text. A
// table of labelled cases feeds GetReturnValueAsString, with the local list and object classes
// returning whatever text they were built with. The other tests call the lower-level conversions
// directly: they compare the named variants with the overloads, and they use the fake object's
// read log to fix the order in which its fields are fetched.
class PluginList : public ListReturnValue {
public:
    PluginList(std::string type, std::string text)
        : ListReturnValue(std::move(type)), text_(std::move(text)) {}
    std::string getString() override { return text_; }
    std::shared_ptr<Reflector> getReflector() override { return {}; }

private:
    std::string text_;
};

class PluginObject : public UntypedObjectReturnValue {
public:
    PluginObject(std::string type, std::string text)
        : UntypedObjectReturnValue(std::move(type)), text_(std::move(text)) {}
    std::string getString() override { return text_; }
    std::shared_ptr<Reflector> getReflector() override { return {}; }

private:
    std::string text_;
};

template <typename T>
std::shared_ptr<ReturnValue> typed(const char* type, T value) {
    // T decides the stored type and the type text travels separately; nothing ties the two
    // together, so each case must pass a matching pair.
    return std::make_shared<TypedReturnValue<T>>(type, std::move(value));
}

TEST(GetReturnValueAsString, RendersEveryKindOfValue) {
    struct Case {
        const char* label;
        std::shared_ptr<ReturnValue> value;
        std::string expected;
    };
    // An empty typed string is a valid result, but empty text from a plug-in value is reported as
    // a failure that quotes its type. The smallest Long is written as -2147483647 - 1 because
    // 2147483648 does not fit a 32-bit int. The wide character U+00E9 must come out as the two
    // UTF-8 bytes C3 A9. Float and bool expectations come from toString, so the table does not fix
    // their format.
    const std::vector<Case> cases = {
        {"empty handle", nullptr,
         "GetReturnValueAsString received a NULL pointer to a ReturnValue."},
        {"void", std::make_shared<VoidReturnValue>(), "VOID"},
        {"empty string value", typed<std::string>("string", ""), ""},
        {"string", typed<std::string>("string", "hello"), "hello"},
        {"char", typed<char>("char", 'A'), "A"},
        {"int", typed<int>("int", -42), "-42"},
        {"unsigned int", typed<unsigned int>("unsigned int", 4000000000u), "4000000000"},
        {"long", typed<Long>("long", Long(-2147483647 - 1)), "-2147483648"},
        {"long long", typed<long long>("long long", 9223372036854775807LL), "9223372036854775807"},
        {"float", typed<float>("float", 1.5f), TovikCoreUtils::toString(1.5f)},
        {"bool", typed<bool>("bool", true), TovikCoreUtils::toString(true)},
        {"wstring", typed<std::wstring>("wstring", L"h\u00E9"), "h\xC3\xA9"},
        {"secure string",
         typed<plexa::SecureString>("securestring", plexa::SecureString(std::string("pw"))), "pw"},
        {"empty secure string",
         typed<plexa::SecureString>("securestring", plexa::SecureString(std::string())), ""},
        {"plug-in list without text", std::make_shared<PluginList>("list(Contact)", ""),
         "Failed to convert the ReturnValue to a string successfully, for ReturnType "
         "\"list(Contact)\"."},
        {"plug-in object without text", std::make_shared<PluginObject>("Contact", ""),
         "Failed to convert the ReturnValue to a string successfully, for ReturnType \"Contact\"."},
        {"plug-in object with text", std::make_shared<PluginObject>("Contact", "Contact 7"),
         "Contact 7"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the rows share one expectation.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(GetReturnValueAsString(c.value), c.expected);
    }
}

TEST(GetReturnValueAsString, SecureTextEndsAtItsFirstNul) {
    // The length 5 is needed: built from the literal alone, the string would stop at the embedded
    // nul and hold just "ab", and the test would prove nothing.
    const std::string withNul("ab\0cd", 5);
    EXPECT_EQ(to::primitiveReturnTypeSecureStringAsString(plexa::SecureString(withNul)), "ab");
}

TEST(ToStringConversions, TwinsAgreeWithTheOverloads) {
    // A nul character still yields a string of length 1. The expected value is built by count
    // because a literal would be read as empty.
    EXPECT_EQ(to::primitiveReturnTypeCharAsString('\0'), std::string(1, '\0'));
    EXPECT_EQ(to::primitiveReturnTypeAsString(Long(7)),
              to::primitiveReturnTypeLongAsString(Long(7)));
    EXPECT_EQ(to::primitiveReturnTypeAsString(7), to::primitiveReturnTypeIntAsString(7));
    EXPECT_EQ(to::primitiveReturnTypeAsString(std::string("s")),
              to::primitiveReturnTypeStringAsString("s"));
    // A null image renders as empty text, unlike a null business object, which gives a visible
    // marker.
    std::shared_ptr<Image> image;
    EXPECT_EQ(to::primitiveReturnTypeAsString(image), "");
    EXPECT_EQ(to::primitiveReturnTypeImageAsString(image), "");
}

TEST(ObjectReturnTypeAsString, GivesInterfaceNameAndGuid) {
    EXPECT_EQ(to::objectReturnTypeAsString(nullptr), "NULL_SHARED_PTR");

    auto contact = std::make_shared<plexatest::FakeBusinessObject>("Contact", "g-17");
    EXPECT_EQ(to::objectReturnTypeAsString(contact), "Contact g-17");
    // The GUID is read first although it is printed last. Swapping the two calls would leave the
    // text "Contact g-17" unchanged but fail here.
    EXPECT_EQ(contact->reads, (std::vector<std::string>{"guid", "interface"}));
}

}  // namespace
}  // namespace PlexaUnified
