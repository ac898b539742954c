// The type texts the builder derives from C++ types, and the signatures its members carry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BuilderWorld.h"
#include "reflection/MemberSignature.h"
#include "reflection/Methods.h"
#include "reflection/Properties.h"
#include "reflection/ReflectedType.h"
#include "reflection/ReflectionBuilder.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"

namespace buildertest {
namespace {

using PlexaUnified::reflectedTypeText;

// Checks the names under which C++ types and members appear in reflection. The first test compares
// the text derived from each C++ type at compile-time choice of template argument with a fixed
// expectation. The fixture tests then take the workshop's reflector and read its methods and
// properties twice, through their text getters and through the structured signature from
// signatureOf, so the two views must agree. The last test covers a mistake made while a reflection
// is being built.
TEST(BuilderTypeText, EveryReflectedCppTypeGetsTheVocabularysText) {
    struct Row {
        std::string cpp;
        std::string text;
        std::string expected;
    };
    using plexa::SecureString;
    using PlexaUnified::Long;
    // Const, references and smart pointers leave no trace in the text: a vector of strings and a
    // shared_ptr to one are both "list(string)", and shared and weak handles to Listener are both
    // "Listener". A vector wraps its element's text in "list(...)". `Long` gives "long", distinct
    // from "long long". The derived text for SecureString is "plexa::SecureString", although the
    // interpreter tests also pass such a parameter as "securestring".
    const std::vector<Row> rows = {
        {"char", reflectedTypeText<char>(), "char"},
        {"int", reflectedTypeText<int>(), "int"},
        {"unsigned int", reflectedTypeText<unsigned int>(), "unsigned int"},
        {"Long", reflectedTypeText<Long>(), "long"},
        {"float", reflectedTypeText<float>(), "float"},
        {"bool", reflectedTypeText<bool>(), "bool"},
        {"long long", reflectedTypeText<long long>(), "long long"},
        {"std::string", reflectedTypeText<std::string>(), "string"},
        {"const std::string&", reflectedTypeText<const std::string&>(), "string"},
        {"std::wstring", reflectedTypeText<std::wstring>(), "wstring"},
        {"SecureString", reflectedTypeText<SecureString>(), "plexa::SecureString"},
        {"vector<char>", reflectedTypeText<std::vector<char>>(), "list(char)"},
        {"vector<int>", reflectedTypeText<std::vector<int>>(), "list(int)"},
        {"vector<unsigned int>", reflectedTypeText<std::vector<unsigned int>>(),
         "list(unsigned int)"},
        {"vector<Long>", reflectedTypeText<std::vector<Long>>(), "list(long)"},
        {"vector<float>", reflectedTypeText<std::vector<float>>(), "list(float)"},
        {"vector<bool>", reflectedTypeText<std::vector<bool>>(), "list(bool)"},
        {"vector<long long>", reflectedTypeText<std::vector<long long>>(), "list(long long)"},
        {"vector<string>", reflectedTypeText<std::vector<std::string>>(), "list(string)"},
        {"shared_ptr<vector<string>>",
         reflectedTypeText<std::shared_ptr<std::vector<std::string>>>(), "list(string)"},
        {"vector<wstring>", reflectedTypeText<std::vector<std::wstring>>(), "list(wstring)"},
        {"vector<SecureString>", reflectedTypeText<std::vector<SecureString>>(),
         "list(plexa::SecureString)"},
        {"void", reflectedTypeText<void>(), "VOID"},
        {"enumeration", reflectedTypeText<Colour>(), "Colour"},
        {"vector<enumeration>", reflectedTypeText<std::vector<Colour>>(), "list(Colour)"},
        {"structure", reflectedTypeText<Point>(), "Point"},
        {"vector<structure>", reflectedTypeText<const std::vector<Point>&>(), "list(Point)"},
        {"object", reflectedTypeText<std::shared_ptr<Item>>(), "Item"},
        {"vector<object>", reflectedTypeText<std::vector<std::shared_ptr<Item>>>(), "list(Item)"},
        {"callback", reflectedTypeText<std::shared_ptr<Listener>>(), "Listener"},
        {"weak callback", reflectedTypeText<const std::weak_ptr<Listener>&>(), "Listener"},
    };
    for (const auto& row : rows) {
        // Several rows expect the same text, so the C++ spelling is needed to identify a failing
        // one.
        SCOPED_TRACE(row.cpp);
        EXPECT_EQ(row.text, row.expected);
    }
}

// Adds nothing to the fixture; the class name gives these tests a suite of their own.
class BuilderSignatures : public BuilderWorld {};

TEST_F(BuilderSignatures, MethodsCarryTheirTextsAndTheirSignatureAsData) {
    auto reflector = PlexaUnified::ReflectorFactory::GetReflector(workshop);
    // Fatal checks guard each handle that is dereferenced next, so a missing member ends the test
    // instead of crashing it.
    ASSERT_TRUE(reflector);
    auto add = reflector->Methods()->getMethod("add");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->getReturnType(), "int");
    // Each parameter is written as type, space, name, and the parameters are joined by a comma and
    // a space.
    EXPECT_EQ(add->getParameters(), "int a, int b");
    // The signature holds the same facts as separate fields, so code can read a parameter's type
    // without splitting the text above.
    const auto* signature = PlexaUnified::signatureOf(*add);
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(signature->name, "add");
    EXPECT_EQ(signature->returnType, "int");
    // The count is checked first because the next lines index the second parameter.
    ASSERT_EQ(signature->parameters.size(), 2u);
    EXPECT_EQ(signature->parameters[1].type, "int");
    EXPECT_EQ(signature->parameters[1].name, "b");

    // The case with neither result nor parameters: the return type is "VOID" and the parameter
    // text is empty, not "VOID".
    auto fail = reflector->Methods()->getMethod("fail");
    EXPECT_EQ(fail->getReturnType(), "VOID");
    EXPECT_EQ(fail->getParameters(), "");
    EXPECT_EQ(reflector->Methods()->getMethod("listen")->getParameters(), "Listener listener");
    EXPECT_EQ(reflector->Methods()->getMethod("items")->getReturnType(), "list(Item)");

    // Overloads keep the order in which they were added.
    std::vector<std::string> describe;
    // A lookup by name yields a single method, so overloads are collected by walking the full
    // list.
    for (const auto& method : reflector->Methods()->getMethods())
        if (method->getMethodName() == "describe")
            describe.push_back(method->getParameters());
    // The comparison is ordered: adding the string overload before the int one in the workshop's
    // reflection would fail here.
    EXPECT_EQ(describe, (std::vector<std::string>{"int value", "string value"}));
}

TEST_F(BuilderSignatures, PropertiesCarryTypeAccessAndKind) {
    auto reflector = PlexaUnified::ReflectorFactory::GetReflector(workshop);
    struct Row {
        std::string name;
        std::string type;
        bool readOnly;
        bool list;
    };
    // The columns are name, type, read-only and list. "items" is read-only although its content
    // changes when items are made: the flag concerns setting the property. "serviceId" being
    // read-only is what makes the interpreter refuse a set of the right type.
    const std::vector<Row> rows = {
        {"title", "string", false, false},          {"colour", "Colour", false, false},
        {"favourite", "Item", false, false},        {"items", "list(Item)", true, true},
        {"serviceId", "unsigned int", true, false}, {"available", "bool", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto property = reflector->Properties()->getProperty(row.name);
        // Fatal inside the loop, so a missing property also skips the rows after it.
        ASSERT_TRUE(property);
        EXPECT_EQ(property->getType(), row.type);
        EXPECT_EQ(property->isReadOnly(), row.readOnly);
        EXPECT_EQ(property->isList(), row.list);
        // The getters and the signature are held to the same row, so neither can change without
        // the other.
        const auto* signature = PlexaUnified::signatureOf(*property);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->type, row.type);
        EXPECT_EQ(signature->readOnly, row.readOnly);
        EXPECT_EQ(signature->list, row.list);
    }
}

// A braced list of literal names is counted at compile time (compile-fail/ParameterNameCount);
// names made at run time are counted when the member is added.
TEST_F(BuilderSignatures, ParameterNamesMadeAtRunTimeMustMatchTheParameterCount) {
    const std::vector<std::string> names{"a"};
    EXPECT_THROW(PlexaUnified::reflect<Workshop>("Workshop2").method("add", &Workshop::add, names),
                 std::invalid_argument);
}

}  // namespace
}  // namespace buildertest
