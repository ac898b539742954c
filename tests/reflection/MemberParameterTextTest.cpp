// The one reader of members' parameter texts: what it reads, and the texts it leaves unread.
#include "reflection/MemberParameterText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PlexaUnified {
namespace {

struct TextCase {
    const char* text;
    bool readable;
    std::vector<std::pair<std::string, std::string>> parameters;  // type, name
};

TEST(MemberParameterText, ReadsTypesAndNamesAndLeavesUnreadableTextsWhole) {
    const std::vector<TextCase> cases = {
        {"", true, {}},
        {"  \t ", true, {}},
        {"string displayName, int index", true, {{"string", "displayName"}, {"int", "index"}}},
        {"  unsigned   int  count ", true, {{"unsigned int", "count"}}},
        {"list(long long) ids,list(string) names",
         true,
         {{"list(long long)", "ids"}, {"list(string)", "names"}}},
        {"map(int, string) m", true, {{"map(int, string)", "m"}}},
        {"Contact contact", true, {{"Contact", "contact"}}},
        // Unreadable: one word, an empty piece, unbalanced parentheses, a name with parentheses.
        {"int", false, {}},
        {"int a,,int b", false, {}},
        {"int a,", false, {}},
        {"list(int ids", false, {}},
        {"int a)", false, {}},
        {"int f(x)", false, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        const auto read = MemberParameterText::parse(row.text);
        EXPECT_EQ(read.text, row.text) << "the plug-in's text is kept unchanged";
        EXPECT_EQ(read.readable, row.readable);
        std::vector<std::pair<std::string, std::string>> parameters;
        for (const auto& parameter : read.parameters)
            parameters.emplace_back(parameter.type, parameter.name);
        EXPECT_EQ(parameters, row.parameters);
    }
}

}  // namespace
}  // namespace PlexaUnified
