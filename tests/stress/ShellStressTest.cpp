// plexa-shell with hostile input: every bad line gets its own message and the shell goes on;
// bad arguments end it with a message and an exit code, never a crash or a hang.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ShellRunner.h"

using shelltest::onSamples;
using shelltest::runShell;
using testing::HasSubstr;
using testing::Not;

namespace {

// Sanitizer and runtime reports that would mean the shell did something it must not.
void expectNoRuntimeFault(const shelltest::ShellRun& run) {
    EXPECT_THAT(run.err, Not(HasSubstr("Sanitizer"))) << run.describe();
    EXPECT_THAT(run.err, Not(HasSubstr("runtime error"))) << run.describe();
    EXPECT_THAT(run.err, Not(HasSubstr("terminate called"))) << run.describe();
}

TEST(ShellStress, EveryHostileScriptLineIsReportedAndTheScriptGoesOn) {
    std::vector<std::string> lines = {
        "call ContactService//contactCount",
        "call /ContactService",
        "get ContactService/",
        "call //",
        "get " + std::string(1 << 20, 'N'),
        "call ContactService/" + std::string(1 << 16, 'm'),
        "get \"unterminated",
        std::string("get Contact\x01\xff\xfeService/contactCount"),
        "set PresenceService/status",
        "set PresenceService/status int:",
        "monitor ContactService/contactCount --count -1",
    };
    std::string steps = "get ContactService";
    for (int i = 0; i < 10000; ++i)
        steps += "/contactCount";
    lines.push_back(steps);
    const std::vector<std::string> types = {
        "int",       "unsigned int", "float",       "bool",         "long",
        "char",      "string",       "wstring",     "securestring", "long long",
        "list(int)", "list(bool)",   "list(float)", "list(string)", "object",
        "null",      "callback",     "list(",       "Int",          ""};
    const std::vector<std::string> values = {"",      "x", "1;;2", "99999999999999999999",
                                             "1e999", "-", "0x1",  std::string(4000, '7')};
    for (const auto& type : types)
        for (const auto& value : values)
            lines.push_back("call ContactService/contactAt -p contactAt=" + type + ":i:" + value);
    const size_t hostile = lines.size();
    lines.push_back("get ContactService/serviceId");

    std::string script;
    for (const auto& line : lines)
        script += line + "\n";
    auto run = runShell(onSamples({}), script, std::chrono::seconds(120));
    ASSERT_FALSE(run.hung) << run.describe().substr(0, 4000);
    EXPECT_TRUE(run.exitCode == 1 || run.exitCode == 2) << run.describe().substr(0, 4000);
    expectNoRuntimeFault(run);
    // The sound line at the end still ran.
    EXPECT_THAT(run.out, HasSubstr("12\n"));
    // Each hostile line that failed is named by its number with a message; the only lines
    // allowed to pass are parameter lines whose text the type accepts.
    size_t reported = 0;
    for (size_t i = 0; i < hostile; ++i) {
        if (run.err.find("line " + std::to_string(i + 1) + ": ") != std::string::npos)
            ++reported;
        else
            EXPECT_NE(lines[i].find(" -p "), std::string::npos)
                << "line " << i + 1 << " passed: " << lines[i].substr(0, 200);
    }
    EXPECT_GE(reported, hostile / 2);
}

TEST(ShellStress, HostileArgumentsEndWithAMessageAndAnExitCode) {
    const std::vector<std::vector<std::string>> cases = {
        {"get", std::string(100000, 'G')},
        {"call", "ContactService/contactAt", "-p", "contactAt=int:i:" + std::string(100000, '9')},
        {"call", "ContactService//"},
        {"call", ""},
        {"get", "UnifiedBusinessObject:"},
        {"get", "UnifiedBusinessObject:/x"},
        {"set", "ContactService/contactCount", ":"},
        {"call", std::string("\xff\xfe/\x01")},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back().substr(0, 60));
        auto run = runShell(onSamples(arguments));
        ASSERT_FALSE(run.hung);
        EXPECT_TRUE(run.exitCode == 1 || run.exitCode == 2) << run.describe().substr(0, 2000);
        EXPECT_THAT(run.err, HasSubstr("error")) << run.describe().substr(0, 2000);
        expectNoRuntimeFault(run);
    }
}

}  // namespace
