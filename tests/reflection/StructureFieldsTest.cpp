// structure<S>().field(...): the generated text form and parsers, the escaping of separators,
// the layout hosts read, and hand-written conversions that stay.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reflection/ActualParameter.h"
#include "reflection/EnumerationBuilder.h"
#include "reflection/FieldText.h"
#include "reflection/StructureBuilder.h"
#include "reflection/TypeCatalogue.h"

namespace structuretest {

// Registers an enumeration and three small structures with the type catalogue, then checks their
// conversions in both directions. A value goes through rendered() to text, and the text goes
// through parsed() back to a value, so round trips can compare both ends. Registrations are shared
// by the whole process, and each test that needs them calls registerStructures() first, so it can
// also run alone. The last test works on FieldText directly and needs none.
enum class Mood { Calm, Loud };

// The defaulted comparison lets the tests compare whole values, also inside std::optional.
struct Span {
    static constexpr const char* kReflectedName = "SF.Span";
    int start = 0;
    int end = 0;
    bool operator==(const Span&) const = default;
};

struct Note {
    static constexpr const char* kReflectedName = "SF.Note";
    std::string text;
    Mood mood = Mood::Calm;
    bool operator==(const Note&) const = default;
};

struct Labelled {
    static constexpr const char* kReflectedName = "SF.Labelled";
    std::string label;
};

}  // namespace structuretest

// An enumeration cannot hold a static member such as kReflectedName, so its name is attached from
// outside.
PLEXA_REFLECTED_NAME(structuretest::Mood, "SF.Mood");

namespace structuretest {
namespace {

using namespace PlexaUnified;

// Runs once for each of four tests, so repeating the registrations must leave the conversions as
// they were. The order of the field() calls is the order of the fields in the text and in the
// layout.
void registerStructures() {
    enumeration<Mood>({{"Calm", Mood::Calm}, {"Loud", Mood::Loud}});
    structure<Span>().field("start", &Span::start).field("end", &Span::end);
    structure<Note>().field("text", &Note::text).field("mood", &Note::mood);
    structure<Labelled>()
        .text([](const Labelled& l) { return "<" + l.label + ">"; })
        .field("label", &Labelled::label);
}

// Gives nothing when the cast finds no S, be it for a refused text or another type. The value is
// copied out because the parameter that owns it ends with this function.
template <class S>
std::optional<S> parsed(const std::string& type, const std::string& text) {
    auto parameter = TypeCatalogue::makeParameter(type, "p", text);
    const auto* actual = actualParameterCast<S>(parameter.get());
    if (actual == nullptr)
        return std::nullopt;
    return actual->getParameterValue();
}

template <class S>
std::string rendered(const S& value) {
    return TypeCatalogue::renderValue(ReflectedType<S>::result(value));
}

TEST(StructureFields, FieldsMakeTheTextFormAndItsParser) {
    registerStructures();
    EXPECT_EQ(rendered(Span{9, 17}), "9,17");
    EXPECT_EQ(parsed<Span>("SF.Span", "9,17"), (Span{9, 17}));
    EXPECT_EQ(parsed<Note>("SF.Note", "hi,Loud"), (Note{"hi", Mood::Loud}));
    // In turn: a field too few, a field too many, a piece that is no number, an empty text, and a
    // backslash at the end with nothing to escape.
    for (const char* refused : {"9", "9,17,3", "x,17", "", "9,17\\"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(parsed<Span>("SF.Span", refused), std::nullopt);
    }
    EXPECT_EQ(parsed<Note>("SF.Note", "hi,Grumpy"), std::nullopt) << "a name of no value";
}

TEST(StructureFields, SeparatorsInsideFieldsAreEscapedAndRoundTrip) {
    registerStructures();
    // Each note tries one hazard: the field separator, both list separators, the escape character
    // itself, and an empty first field.
    const std::vector<Note> notes = {
        {"a,b", Mood::Calm}, {"x;y|z", Mood::Loud}, {"back\\slash", Mood::Calm}, {"", Mood::Loud}};
    std::vector<std::string> texts;
    for (const Note& note : notes) {
        SCOPED_TRACE(note.text);
        const std::string text = rendered(note);
        // No unescaped list separator: the text is one element of a list text.
        EXPECT_EQ(FieldText::split(text, ';', false)->size(), 1u) << text;
        EXPECT_EQ(FieldText::split(text, '|', false)->size(), 1u) << text;
        EXPECT_EQ(parsed<Note>("SF.Note", text), note) << text;
        texts.push_back(text);
    }
    EXPECT_EQ(rendered(notes[0]), "a\\,b,Calm");

    // Rendered notes can be joined with plain semicolons because their own are escaped. Even the
    // note with empty text renders as ",Loud", so no piece is empty.
    std::string listText;
    for (const std::string& text : texts)
        listText += (listText.empty() ? "" : ";") + text;
    auto list = parsed<std::shared_ptr<std::vector<Note>>>("list(SF.Note)", listText);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(**list, notes);
    // An empty list text means no elements, although FieldText::split("") gives one empty piece.
    auto empty = parsed<std::shared_ptr<std::vector<Note>>>("list(SF.Note)", "");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE((*empty)->empty());
}

TEST(StructureFields, TheLayoutShowsTheFieldsAndBuildsFromFieldParameters) {
    registerStructures();
    const TypeDescription type = TypeCatalogue::describe("SF.Note");
    EXPECT_EQ(type.kind, TypeKind::Structure);
    ASSERT_NE(type.layout, nullptr);
    ASSERT_EQ(type.layout->fields.size(), 2u);
    EXPECT_EQ(type.layout->fields[0].name, "text");
    EXPECT_EQ(type.layout->fields[0].type, "string");
    EXPECT_EQ(type.layout->fields[1].name, "mood");
    EXPECT_EQ(type.layout->fields[1].type, "SF.Mood");
    // The list type shares its element's layout, compared here as the same pointer.
    EXPECT_EQ(TypeCatalogue::describe("list(SF.Note)").layout, type.layout);

    auto text = std::make_shared<ActualParameter<std::string>>("string", "text", "hi");
    auto mood = TypeCatalogue::makeParameter("SF.Mood", "mood", "Loud");
    auto made = type.layout->fromFields({text, mood});
    const auto* note = actualParameterCast<Note>(made.get());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getParameterValue(), (Note{"hi", Mood::Loud}));
    // Both parameters still carry their right names, so the refusal shows that fields are matched
    // by position and not by name.
    EXPECT_EQ(type.layout->fromFields({mood, text}), nullptr) << "fields of the wrong type";
    EXPECT_EQ(type.layout->fromFields({text}), nullptr) << "a field missing";
}

TEST(StructureFields, AHandWrittenConversionKeepsItsOwnAndGetsNoLayout) {
    registerStructures();
    EXPECT_EQ(rendered(Labelled{"x"}), "<x>");
    EXPECT_EQ(TypeCatalogue::describe("SF.Labelled").layout, nullptr);
    EXPECT_EQ(TypeCatalogue::makeParameter("SF.Labelled", "p", "x"), nullptr)
        << "no parser was written and none is generated";
}

TEST(StructureFields, FieldTextSplitsOnlyAtUnescapedSeparators) {
    EXPECT_EQ(FieldText::split("a\\,b,c"), (std::vector<std::string>{"a,b", "c"}));
    // Passing false keeps the backslashes in the pieces, so a list element can be split again into
    // fields without losing its escapes.
    EXPECT_EQ(FieldText::split("a\\;b;c", ';', false), (std::vector<std::string>{"a\\;b", "c"}));
    EXPECT_EQ(FieldText::split(""), (std::vector<std::string>{""}));
    EXPECT_EQ(FieldText::split("a\\"), std::nullopt);
    // join() escapes the list separators and the backslash too, not just the comma it joins with.
    EXPECT_EQ(FieldText::join({"a|b", "c\\"}), "a\\|b,c\\\\");
}

}  // namespace
}  // namespace structuretest
