// Tests of the return-value family.
#include "reflection/ReturnValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "reflection/ListReturnValue.h"
#include "reflection/Reflector.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/UntypedObjectReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaUnified {
namespace {

// Checks what the return-value classes say about themselves: their type text, whether they are
// lists, their text form and their reflector. The static assertions settle at compile time that
// the non-list base cannot be instantiated and that Long and int results are different classes.
// The tests then build values directly, without factories, and query them. Items and Contact stand
// for classes a plug-in derives from the list and object bases.
static_assert(std::is_abstract_v<NonListReturnValue>);
static_assert(!std::is_same_v<TypedReturnValue<Long>, TypedReturnValue<int>>);

// Overrides only the text and the reflector, so the answers to isList() and getReturnType()
// checked below come from the base class.
class Items : public ListReturnValue {
public:
    Items() : ListReturnValue("list(Contact)") {}
    std::string getString() override { return ""; }
    std::shared_ptr<Reflector> getReflector() override { return {}; }
};

class Contact : public UntypedObjectReturnValue {
public:
    Contact() : UntypedObjectReturnValue("Contact") {}
    std::string getString() override { return "Contact 1"; }
    std::shared_ptr<Reflector> getReflector() override { return {}; }
};

TEST(ReturnValue, TypeTextFromALiteralOrAStringIsTheSame) {
    EXPECT_EQ(TypedReturnValue<int>("int", 1).getReturnType(), "int");
    EXPECT_EQ(TypedReturnValue<int>(std::string("int"), 1).getReturnType(), "int");
    // A null literal (also what `{}` picks) stores the empty text, as an empty string does.
    EXPECT_EQ(TypedReturnValue<int>(static_cast<const char*>(nullptr), 1).getReturnType(), "");
    EXPECT_EQ(TypedReturnValue<int>({}, 1).getReturnType(), "");
}

TEST(ReturnValue, VoidIsVoidThroughout) {
    VoidReturnValue value;
    EXPECT_FALSE(value.isList());
    EXPECT_EQ(value.getReturnType(), "VOID");
    EXPECT_EQ(value.getString(), "VOID");
    EXPECT_EQ(value.getReturnValue(), "VOID");
    EXPECT_EQ(value.getReflector(), nullptr);
}

TEST(ReturnValue, TypedValueHasNoTextAndNoReflector) {
    // The type text is free: "int32" is kept as given and not replaced by a name derived from int.
    TypedReturnValue<int> value("int32", 42);
    EXPECT_FALSE(value.isList());
    EXPECT_EQ(value.getString(), "");
    EXPECT_EQ(value.getReturnType(), "int32");
    EXPECT_EQ(value.getReturnValue(), 42);
    EXPECT_EQ(value.getReflector(), nullptr);

    // The copy has to carry both the base's type text and the value.
    TypedReturnValue<int> copy(value);
    EXPECT_EQ(copy.getReturnType(), "int32");
    EXPECT_EQ(copy.getReturnValue(), 42);
}

TEST(ReturnValue, PluginBasesAnswerTheirKindAndStoredType) {
    Items items;
    Contact contact;
    EXPECT_TRUE(items.isList());
    EXPECT_EQ(items.getReturnType(), "list(Contact)");
    EXPECT_FALSE(contact.isList());
    EXPECT_EQ(contact.getReturnType(), "Contact");
}

}  // namespace
}  // namespace PlexaUnified
