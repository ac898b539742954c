// The type catalogue: the kind of every sort of type name, built-ins that are not registrations,
// the list of known types and the forms higher layers attach.
#include "reflection/TypeCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/Reflector.h"
#include "reflection/ReflectorFactory.h"

namespace PlexaUnified {
namespace {

// Registrations under names of this suite only: the registries are never emptied.
void registerSuiteTypes() {
    // The factories can return null because the tests only ask how these names are classified and
    // never make a value of them.
    auto value = [](std::string) -> std::shared_ptr<FormalParameter> { return nullptr; };
    auto object = [](std::string,
                     ActualParameterFactory::ObjectMap) -> std::shared_ptr<FormalParameter> {
        return nullptr;
    };
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum("TC.Presence", value);
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfEnum("TC.Presence", value);
    // TC.Card has no parameter factory at all; its reflector registration alone must make both
    // "TC.Card" and "list(TC.Card)" known as structure types.
    ReflectorFactory::AddReflectorFactoryMethodForStruct(
        "TC.Card", [](std::shared_ptr<void>) { return std::shared_ptr<Reflector>(); });
    ReflectorFactory::AddReflectorFactoryMethod(
        "TC.Contact",
        [](std::shared_ptr<UnifiedBusinessObject>) { return std::shared_ptr<Reflector>(); });
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfUnifiedBusinessObject(
        "TC.Contact", object);
    ReflectorFactory::AddReflectorFactoryMethodForCallback(
        "TC.Listener",
        [](std::shared_ptr<UnifiedCallback>) { return std::shared_ptr<Reflector>(); });
    // Known only as a list element.
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfStruct("TC.OnlyListed", value);
}

// One row of the classification table. For a list of built-ins, the builtin column names the
// element's entry: "list(std::wstring)" expects "wstring".
struct KindCase {
    const char* name;
    TypeKind kind;
    const char* element;  // elementName
    const char* builtin;  // BuiltinType::name, or nullptr
};

// The rows also fix the edges: names are case-sensitive ("Int" is unknown), a type registered only
// as a list element is unknown on its own, and "list(Nope)" still reports its element name
// although its kind is unknown.
TEST(TypeCatalogue, ClassifiesEverySortOfTypeName) {
    registerSuiteTypes();
    const std::vector<KindCase> cases = {
        {"int", TypeKind::BuiltinValue, "", "int"},
        {"std::string", TypeKind::BuiltinValue, "", "string"},
        {"securestring", TypeKind::BuiltinValue, "", "plexa::SecureString"},
        {"long long", TypeKind::BuiltinValue, "", "long long"},
        {"Int", TypeKind::Unknown, "", nullptr},
        {"list(int)", TypeKind::BuiltinList, "int", "int"},
        {"list(std::wstring)", TypeKind::BuiltinList, "std::wstring", "wstring"},
        // Not a built-in list: the final character is dropped unchecked, and built-ins are not
        // registered as list elements.
        {"list(int]", TypeKind::Unknown, "int", nullptr},
        {"TC.Presence", TypeKind::Enumeration, "", nullptr},
        {"list(TC.Presence)", TypeKind::EnumerationList, "TC.Presence", nullptr},
        {"TC.Card", TypeKind::Structure, "", nullptr},
        {"list(TC.Card)", TypeKind::StructureList, "TC.Card", nullptr},
        {"list(TC.OnlyListed)", TypeKind::StructureList, "TC.OnlyListed", nullptr},
        {"TC.OnlyListed", TypeKind::Unknown, "", nullptr},
        {"TC.Contact", TypeKind::BusinessObject, "", nullptr},
        {"list(TC.Contact)", TypeKind::BusinessObjectList, "TC.Contact", nullptr},
        {"TC.Listener", TypeKind::Callback, "", nullptr},
        {"list(TC.Listener)", TypeKind::CallbackList, "TC.Listener", nullptr},
        {"object", TypeKind::BusinessObject, "", nullptr},
        {"null", TypeKind::BusinessObject, "", nullptr},
        {"callback", TypeKind::Callback, "", nullptr},
        {"VOID", TypeKind::Void, "", nullptr},
        {"void", TypeKind::Void, "", nullptr},
        {"", TypeKind::Unknown, "", nullptr},
        {"list(", TypeKind::Unknown, "", nullptr},
        {"list(Nope)", TypeKind::Unknown, "Nope", nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const TypeDescription type = TypeCatalogue::describe(row.name);
        // The name comes back as it was asked for, even for an alias: "std::string" keeps its
        // spelling, while its built-in entry is called "string".
        EXPECT_EQ(type.name, row.name);
        EXPECT_EQ(type.kind, row.kind) << toString(type.kind);
        EXPECT_EQ(type.elementName, row.element);
        if (row.builtin == nullptr) {
            EXPECT_EQ(type.builtin, nullptr);
        } else {
            // A missing entry has to stop the test here, before the next line dereferences it.
            // That also skips the remaining rows.
            ASSERT_NE(type.builtin, nullptr);
            EXPECT_EQ(type.builtin->name, row.builtin);
        }
        // Being a list must follow from the kind, not from the spelling of the name.
        EXPECT_EQ(type.isList(), isListKind(row.kind));
    }
}

TEST(TypeCatalogue, BuiltinsAreNotRegistrationsAndAPluginCannotChangeThem) {
    EXPECT_FALSE(ReflectorFactory::HasReflectorFactoryMethodForEnum("int"));
    // The registry's own lookup finds nothing for "int", so built-ins are reached by another path
    // than plug-in types.
    EXPECT_EQ(ActualParameterFactory::GetActualParameterForStruct("int", "1"), nullptr);

    // The factory yields a string parameter on purpose: if it took the place of the built-in, the
    // cast to Long below would give null. With the built-in in force, "7" becomes the Long 7. The
    // registration stays for the rest of the process, so tests that run later see it too.
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum(
        "long", [](std::string) -> std::shared_ptr<FormalParameter> {
            return std::make_shared<ActualParameter<std::string>>("plugin", "p", "shadow");
        });
    const TypeDescription type = TypeCatalogue::describe("long");
    EXPECT_EQ(type.kind, TypeKind::BuiltinValue);
    auto parameter = TypeCatalogue::makeParameter("long", "n", "7");
    ASSERT_NE(actualParameterCast<Long>(parameter.get()), nullptr);
    EXPECT_EQ(actualParameterCast<Long>(parameter.get())->getParameterValue(), 7);

    const auto known = TypeCatalogue::knownTypes();
    EXPECT_EQ(std::count_if(known.begin(), known.end(),
                            [](const TypeDescription& t) { return t.name == "long"; }),
              1)
        << "a registration under a built-in name is not listed twice";
}

TEST(TypeCatalogue, BuiltinTableKeepsTheVocabularyOrderAndSeparators) {
    // Each table entry adds one character to separators, so the expected text reads in step with
    // the names: six semicolons for int to char, three bars for the string types, and a semicolon
    // for long long. Moving an entry changes both results.
    std::vector<std::string> names;
    std::string separators;
    for (const BuiltinType& builtin : TypeCatalogue::builtins()) {
        names.emplace_back(builtin.name);
        separators += builtin.separator;
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"int", "unsigned int", "float", "bool", "long", "char",
                                        "string", "wstring", "plexa::SecureString", "long long"}));
    EXPECT_EQ(separators, ";;;;;;|||;");
    // Compares pointers: an alias leads to the same table entry, not to an equal one.
    EXPECT_EQ(TypeCatalogue::findBuiltin("std::wstring"), TypeCatalogue::findBuiltin("wstring"));
    // Only plain names are looked up here. It is describe() that takes "list(int)" apart and
    // attaches the element's entry.
    EXPECT_EQ(TypeCatalogue::findBuiltin("list(int)"), nullptr);
}

TEST(TypeCatalogue, KnownTypesListBuiltinsThenPluginTypesAscending) {
    registerSuiteTypes();
    const auto known = TypeCatalogue::knownTypes();
    // Guards the two index reads below.
    ASSERT_GE(known.size(), 4u);
    EXPECT_EQ(known[0].name, "int");
    EXPECT_EQ(known[1].name, "list(int)");
    // Returns an iterator into known, so positions can be compared with < as long as the vector is
    // left unchanged. A name that is not found gives end(), which orders after every entry, so an
    // order check alone does not show that its right-hand name is listed.
    auto position = [&known](const std::string& name) {
        return std::find_if(known.begin(), known.end(),
                            [&name](const TypeDescription& t) { return t.name == name; });
    };
    ASSERT_NE(position("list(std::string)"), known.end());
    ASSERT_NE(position("callback"), known.end());
    EXPECT_LT(position("list(long long)"), position("object"));
    EXPECT_LT(position("callback"), position("TC.Card"));
    ASSERT_NE(position("TC.Card"), known.end());
    ASSERT_NE(position("TC.Presence"), known.end());
    // TC.Presence is registered before TC.Card, so this order comes from sorting and not from
    // registration.
    EXPECT_LT(position("TC.Card"), position("TC.Presence"));
    EXPECT_EQ(position("TC.Card")->kind, TypeKind::Structure);
}

// A sample of the data a higher layer attaches to types. The C++ type itself selects the set of
// forms, through formOf<Signature>().
struct Signature {
    std::string text;
};

TEST(TypeCatalogue, AttachedFormsAreFoundByTypeThenBuiltinThenKind) {
    registerSuiteTypes();
    TypeForms<Signature> forms;
    // TC.Card matches two entries, its own "(ss)" and the "text" of its kind, so the lookup below
    // shows that the more specific one wins. TC.Presence has only its kind's form, and float has
    // neither a form of its own nor one for its kind.
    forms.forBuiltin("int", {"i"})
        .forBuiltin("string", {"s"})
        .forKind(TypeKind::Enumeration, {"enum"})
        .forKind(TypeKind::Structure, {"text"})
        .forType("TC.Card", {"(ss)"});
    TypeCatalogue::attach(std::move(forms));

    auto formOf = [](const std::string& name) -> std::string {
        // The description is a temporary that is gone by the next line, so the returned pointer
        // has to lead to the attached forms and not into the description.
        const Signature* form = TypeCatalogue::formOf<Signature>(TypeCatalogue::describe(name));
        return form ? form->text : "<none>";
    };
    EXPECT_EQ(formOf("int"), "i");
    EXPECT_EQ(formOf("std::string"), "s") << "both names of a built-in share its form";
    EXPECT_EQ(formOf("float"), "<none>");
    EXPECT_EQ(formOf("TC.Card"), "(ss)");
    EXPECT_EQ(formOf("TC.Presence"), "enum");
    EXPECT_EQ(formOf("list(int)"), "<none>") << "lists are the layer's to compose";

    // A type registered after the forms were attached is found through its kind.
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum(
        "TC.LateMood", [](std::string) { return std::shared_ptr<FormalParameter>(); });
    // Forms are looked up at the time of the call, so forms attached earlier also serve this new
    // name.
    EXPECT_EQ(formOf("TC.LateMood"), "enum");
}

TEST(TypeCatalogue, MakeParameterAndRenderValueAreTheSpecifiedConversions) {
    auto parameter = TypeCatalogue::makeParameter("list(string)", "names", "a;b|c");
    const auto* list =
        actualParameterCast<std::shared_ptr<std::vector<std::string>>>(parameter.get());
    ASSERT_NE(list, nullptr);
    // Lists of strings are split at the bar, so the semicolon stays inside the first element. A
    // list of numbers would use the semicolon instead.
    EXPECT_EQ(*list->getParameterValue(), (std::vector<std::string>{"a;b", "c"}));
    EXPECT_EQ(parameter->getParameterType(), "list(string)");
    // A text that cannot be read gives a null parameter, not a default value.
    EXPECT_EQ(TypeCatalogue::makeParameter("int", "n", "x"), nullptr);
    // A null result is rendered as a message and does not fail, so callers get a text in either
    // case.
    EXPECT_EQ(TypeCatalogue::renderValue(nullptr),
              "GetReturnValueAsString received a NULL pointer to a ReturnValue.");
}

}  // namespace
}  // namespace PlexaUnified
