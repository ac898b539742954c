// The type mapping and the parsing of free-form parameters texts.
#include <gtest/gtest.h>

#include "bus/BusInterface.h"
#include "bus/BusType.h"

namespace PlexaUnified::Bus {
namespace {

// Table-driven checks of the pure text functions under the bridge, with no bus or process
// involved: type names to D-Bus signatures, parameters texts to type and name pairs, and class
// names to interface names. Each row runs under a SCOPED_TRACE, so a failure names the input that
// caused it.
TEST(BusType, BuiltInTypesMapToTheirSignatures) {
    // Some rows are easy to get wrong: long is 32 bits wide here like int, float widens to d
    // because D-Bus has no single precision type, and blanks around a type are ignored. VOID has
    // an empty signature and still counts as exportable.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"int", "i"},          {"unsigned int", "u"},
        {"long", "i"},         {"long long", "x"},
        {"bool", "b"},         {"float", "d"},
        {"char", "y"},         {"string", "s"},
        {"std::string", "s"},  {"wstring", "s"},
        {"std::wstring", "s"}, {"plexa::SecureString", "s"},
        {"list(int)", "ai"},   {"list(string)", "as"},
        {"list(char)", "ay"},  {" list(long long) ", "ax"},
        {"VOID", ""},
    };
    for (const auto& [reflected, signature] : table) {
        SCOPED_TRACE(reflected);
        const BusType type = BusType::of(reflected);
        EXPECT_EQ(type.signature, signature);
        EXPECT_TRUE(type.exportable());
    }
}

TEST(BusType, UnknownTypesAndCallbacksAreNotExportable) {
    // A list is no better than its element type, type names are case-sensitive (INT is not int),
    // and an unclosed list( is refused.
    for (const char* reflected :
         {"Unregistered", "list(Unregistered)", "callback", "INT", "list("}) {
        SCOPED_TRACE(reflected);
        const BusType type = BusType::of(reflected);
        EXPECT_FALSE(type.exportable());
        EXPECT_FALSE(type.problem().empty());
    }
}

TEST(BusInterface, ParametersTextsParseOrAreRefused) {
    struct Case {
        const char* text;
        bool parses;
        std::vector<std::pair<std::string, std::string>> parameters;  // type, name
    };
    // The last word is the name and the words before it form the type, with runs of blanks reduced
    // to one. A type without a name, a trailing comma or an unbalanced parenthesis refuses the
    // whole text.
    const std::vector<Case> table = {
        {"", true, {}},
        {"   ", true, {}},
        {"string displayName, string email",
         true,
         {{"string", "displayName"}, {"string", "email"}}},
        {"unsigned   int  id", true, {{"unsigned int", "id"}}},
        {"list(string) emails", true, {{"list(string)", "emails"}}},
        {"plexa::SecureString password", true, {{"plexa::SecureString", "password"}}},
        {"int", false, {}},
        {"int a,", false, {}},
        {"a (broken, parameter list", false, {}},
        {"list(int emails", false, {}},
        {"int a) b", false, {}},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.text);
        const auto parsed = BusInterface::parseParameters(row.text);
        ASSERT_EQ(parsed.has_value(), row.parses);
        // An empty text gives an empty list, which differs from a refusal; refused rows have
        // nothing further to compare.
        if (!parsed)
            continue;
        ASSERT_EQ(parsed->size(), row.parameters.size());
        for (std::size_t i = 0; i < parsed->size(); ++i) {
            EXPECT_EQ((*parsed)[i].type, row.parameters[i].first);
            EXPECT_EQ((*parsed)[i].name, row.parameters[i].second);
        }
    }
}

TEST(BusInterface, InterfaceNamesAreValidDBusNames) {
    EXPECT_EQ(BusInterface::interfaceNameOf("ContactService"), "org.plexa.Unified.ContactService");
    // D-Bus allows letters, digits and underscores in a name element and no digit at its start, so
    // each colon becomes an underscore and 9Lives gets one in front.
    EXPECT_EQ(BusInterface::interfaceNameOf("plexa::Thing"), "org.plexa.Unified.plexa__Thing");
    EXPECT_EQ(BusInterface::interfaceNameOf("9Lives"), "org.plexa.Unified._9Lives");
}

}  // namespace
}  // namespace PlexaUnified::Bus
