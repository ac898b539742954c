// The type mapping and the parsing of free-form parameters texts.
#include <gtest/gtest.h>

#include "FunctionMethod.h"
#include "bus/BusInterface.h"
#include "bus/BusType.h"
#include "bus/internal/ObjectTable.h"
#include "bus/internal/ValueCodec.h"
#include "reflection/ActualParameter.h"
#include "reflection/Methods.h"
#include "reflection/ReflectionBuilder.h"
#include "reflection/Reflector.h"
#include "reflection/StructureBuilder.h"

// A structure a plug-in would register with fields only.
struct BusTestSpan {
    // The test below uses this same spelling in BusType::of, inside list(...) and in the
    // parameters text, so a change here has to be made there too.
    static constexpr const char* kReflectedName = "BusTestSpan";
    int start = 0;
    int end = 0;
};

namespace PlexaUnified::Bus {
namespace {

TEST(BusType, BuiltInTypesMapToTheirSignatures) {
    // The pairs that surprise are the ones to keep: "long" travels as 32-bit "i" while "long long"
    // is 64-bit "x", float widens to "d" because D-Bus has no single-precision type, and char is a
    // byte, so list(char) becomes "ay". Blanks around a name are ignored, and VOID has an empty
    // signature yet still counts as exportable.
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
    // Names are case-sensitive, so "INT" is unknown although "int" is built in. A list is no
    // better than its element, and an unclosed "list(" is refused. Each refusal must also carry a
    // text that says why.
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
    // The last word of a parameter is its name and all before it is the type, with runs of blanks
    // reduced to one: "unsigned   int  id" gives type "unsigned int" and name "id". Blank text is
    // a valid empty list, whereas a type without a name, a trailing comma or an unbalanced
    // parenthesis refuses the whole text.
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
        // An empty optional means refused and an empty vector means no parameters, so the two are
        // checked apart. The size is asserted before the loop because it indexes both lists.
        ASSERT_EQ(parsed.has_value(), row.parses);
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
    // D-Bus allows only letters, digits and underscores in a name element, so each colon turns
    // into one underscore. An element may not begin with a digit either, hence the underscore put
    // before "9Lives".
    EXPECT_EQ(BusInterface::interfaceNameOf("plexa::Thing"), "org.plexa.Unified.plexa__Thing");
    EXPECT_EQ(BusInterface::interfaceNameOf("9Lives"), "org.plexa.Unified._9Lives");
}

class EmptyReflector : public Reflector {
public:
    std::shared_ptr<FormalParameter> toFormalParameter() override { return nullptr; }
};

TEST(BusType, AStructureRegisteredAtRunTimeWithFieldsTravelsAsAStructOfThem) {
    // This has to run before the registration below, which makes the name known to later lookups;
    // nothing here takes it back.
    EXPECT_FALSE(BusType::of("BusTestSpan").exportable());
    // The registration is the only edit: the bridge learns the type from the catalogue.
    structure<BusTestSpan>().field("start", &BusTestSpan::start).field("end", &BusTestSpan::end);
    const BusType span = BusType::of("BusTestSpan");
    EXPECT_EQ(span.signature, "(ii)");
    // Only a single structure travels as a struct: a list of them maps to the string type "s", not
    // to "a(ii)".
    EXPECT_EQ(BusType::of("list(BusTestSpan)").signature, "s");

    EmptyReflector reflector;
    // These two lambdas only complete the method object; the checks that follow read its declared
    // types and names, not what it returns.
    const auto any = [](const plexatest::FunctionMethod::Params&) { return true; };
    const auto none = [](const plexatest::FunctionMethod::Params&) { return nullptr; };
    reflector.Methods()->addMethod(std::make_shared<plexatest::FunctionMethod>(
        "BusTestSpan", "BusTestSpan span", "shift", any, none));
    const std::string xml = BusInterface::describe("SpanService", reflector).toXml({});
    EXPECT_NE(xml.find("<arg name=\"span\" type=\"(ii)\" direction=\"in\"/>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<arg name=\"result\" type=\"(ii)\" direction=\"out\"/>"), std::string::npos)
        << xml;

    // Both directions, field by field.
    ObjectTable objects([](const std::string&) { return ServiceLookup{}; }, 4, 0);
    ValueCodec codec(objects, false);
    std::string problem;
    // Members are matched by position, in the order the fields were registered: 9 goes to start
    // and 17 to end. The cast then proves that the parameter holds a real BusTestSpan; a null
    // here, from a failed conversion or another type, stops the test before the pointer is used.
    auto parameter =
        codec.toParameter(BusArgument{"span", span},
                          BusValue::structure({BusValue::int32(9), BusValue::int32(17)}), problem);
    auto* typed = dynamic_cast<ActualParameter<BusTestSpan>*>(parameter.get());
    ASSERT_NE(typed, nullptr) << problem;
    EXPECT_EQ(typed->getParameterValue().start, 9);
    EXPECT_EQ(typed->getParameterValue().end, 17);
    BusFailure failure;
    // The way back starts from a method result holding {3, 4}. The two numbers differ, so swapped
    // fields would show up in the comparison.
    auto value = codec.toBus(span, ReflectedType<BusTestSpan>::result(BusTestSpan{3, 4}), failure);
    ASSERT_TRUE(value) << failure.message;
    EXPECT_EQ(*value, BusValue::structure({BusValue::int32(3), BusValue::int32(4)}));
}

}  // namespace
}  // namespace PlexaUnified::Bus
