// Reflected names given beside the type, inside the plug-in's namespace, found by the builder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "reflection/ActualParameter.h"
#include "reflection/EnumerationBuilder.h"
#include "reflection/ReflectedName.h"
#include "reflection/ReflectedType.h"
#include "reflection/TypeCatalogue.h"

namespace namedtest::inner {

enum class Tone { Low, High };
PLEXA_REFLECTED_NAME_HERE(Tone, "NN.Tone");

// The function the macro writes, written by hand.
enum class Shade { Dark, Light };
constexpr std::string_view plexaReflectedName(std::type_identity<Shade>) noexcept {
    return "NN.Shade";
}

// A member name wins over the function.
struct Both {
    static constexpr const char* kReflectedName = "NN.Member";
};
constexpr std::string_view plexaReflectedName(std::type_identity<Both>) noexcept {
    return "NN.Function";
}

}  // namespace namedtest::inner

namespace namedtest {
namespace {

using namespace PlexaUnified;
using inner::Shade;
using inner::Tone;

TEST(NamedInNamespace, TheBuilderFindsTheNameGivenBesideTheType) {
    EXPECT_EQ(reflectedTypeText<Tone>(), "NN.Tone");
    EXPECT_EQ(reflectedTypeText<std::vector<Tone>>(), "list(NN.Tone)");
    EXPECT_EQ(reflectedTypeText<Shade>(), "NN.Shade");
    EXPECT_EQ(ReflectedName<inner::Both>::value, "NN.Member");
    static_assert(!NamedReflectedType<int>);
}

TEST(NamedInNamespace, AnEnumerationNamedInItsNamespaceRegistersAndParses) {
    enumeration<Tone>({{"Low", Tone::Low}, {"High", Tone::High}});
    EXPECT_EQ(TypeCatalogue::describe("NN.Tone").kind, TypeKind::Enumeration);
    auto parameter = TypeCatalogue::makeParameter("NN.Tone", "tone", "High");
    const auto* value = actualParameterCast<EnumerationValue<Tone>>(parameter.get());
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(value->getParameterValue().value.has_value());
    EXPECT_EQ(*value->getParameterValue().value, Tone::High);
}

}  // namespace
}  // namespace namedtest
