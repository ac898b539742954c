// plexa-shell on bad input and on lookups that fail: a clear message and an exit code, never a
// crash, and for a failed lookup the framework's own reasons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;  // expected on standard error
};

TEST(PlexaShellErrors, BadInputGetsAMessageAndANonZeroExitCode) {
    const std::vector<ErrorCase> cases{
        {"unknown command", {"frobnicate"}, 2, "unknown command \"frobnicate\""},
        {"unknown option", {"call", "ContactService/contactCount", "--bogus"}, 2, "error: "},
        {"-p without '='",
         {"call", "ContactService/findContact", "-p", "findContact"},
         2,
         "malformed -p: expected METHOD=TYPE:NAME:VALUE, found no '='"},
        {"-p without name",
         {"call", "ContactService/findContact", "-p", "findContact=string"},
         2,
         "found no ':' after the type"},
        {"-p for a step not in the path",
         {"call", "ContactService/findContact", "-p", "findContacts=string:q:x"},
         2,
         "-p names the method \"findContacts\", which is no step of the path"},
        {"value the type rejects",
         {"call", "ContactService/contactAt", "-p", "contactAt=int:i:x"},
         2,
         "cannot make a parameter of type \"int\" from the value \"x\""},
        {"type no one knows",
         {"call", "ContactService/contactAt", "-p", "contactAt=Int:i:1"},
         2,
         "cannot make a parameter of type \"Int\""},
        {"object never remembered",
         {"call", "ContactService/removeContact", "-p", "removeContact=object:c:999"},
         2,
         "\"object\" takes the GUID of a business object remembered in this session"},
        {"parameters no overload accepts",
         {"call", "ContactService/contactAt", "-p", "contactAt=string:i:1"},
         1,
         "The parameters entered for Method \"contactAt\" are not valid."},
        {"path to no step",
         {"call", "ContactService/noSuchStep"},
         1,
         "No Method or Property named \"noSuchStep\" was found."},
        {"path to no object",
         {"get", "UnifiedBusinessObject:424242/displayName"},
         1,
         "No UnifiedBusinessObject found for GUID:424242"},
        {"step after a plain value",
         {"get", "ContactService/contactCount/x"},
         1,
         "has no Reflector"},
        {"set with no type",
         {"set", "PresenceService/status", "Away"},
         2,
         "malformed value: expected TYPE:VALUE"},
        {"set a value the property refuses",
         {"set", "PresenceService/status", "string:Away"},
         1,
         "The parameters entered for Property \"status\" are not valid."},
        {"feature id that is no number",
         {"feature", "start", "forty"},
         2,
         "\"forty\" is no feature-set id"},
        {"feature action unknown", {"feature", "pause", "41"}, 2, "error: "},
        {"monitor count not positive",
         {"monitor", "PresenceService/status", "--count", "0"},
         2,
         "error: "},
        {"bad log spec", {"--log", "loud", "libraries"}, 2, "\"loud\" is no logger level spec"},
        {"missing resources folder",
         {"--resources", "/nonexistent/resources", "libraries"},
         2,
         "the resources folder \"/nonexistent/resources\" does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto arguments = c.arguments;
        if (arguments.front() != "--resources")
            arguments = onSamples(arguments);
        auto run = runShell(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.describe();
        EXPECT_THAT(run.err, HasSubstr(c.message)) << run.describe();
        EXPECT_FALSE(run.hung);
    }
}

// A resources folder with one working library and the usual ways a library cannot be had.
class GeneratedResources : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(testing::TempDir()) /
                ("plexa-shell-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        library("FactoryProbe", PLEXA_FACTORY_PROBE_LIBRARY,
                "<path>FactoryProbe</path><services><service name=\"ProbeService\" id=\"101\"/>"
                "</services><featuresets><featureset name=\"ProbeFeatures\" id=\"201\"/>"
                "<featureset name=\"ProbeFeaturesAlias\" id=\"202\"/></featuresets>"
                "<authenticators><authenticator name=\"Heron\" id=\"1000\"/></authenticators>");
        library("Missing", nullptr,
                "<path>Missing</path><services><service name=\"Ghost\" id=\"500\"/></services>");
        library("NoEntry", PLEXA_ENTRYLESS_LIBRARY,
                "<path>NoEntry</path><services><service name=\"Hollow\" id=\"501\"/></services>");
        library("NoPath", nullptr, "<services><service name=\"Pathless\" id=\"502\"/></services>");
    }
    void TearDown() override { fs::remove_all(root_); }

    void library(const std::string& name, const char* file, const std::string& body) {
        const auto folder = root_ / "services" / name;
        fs::create_directories(folder);
        if (file)
            fs::create_symlink(file, folder / (name + ".so"));
        std::ofstream(folder / (name + ".xml"))
            << "<library><name>" << name << "</name>" << body << "</library>\n";
    }

    std::vector<std::string> on(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"--resources", root_.string()});
        return arguments;
    }

    fs::path root_;
};

TEST_F(GeneratedResources, AFailedServiceLookupShowsWhyTheServiceCouldNotBeHad) {
    const std::vector<ErrorCase> cases{
        {"library file missing", {"call", "Ghost/x"}, 1, "cannot open shared object file"},
        {"no injection entry",
         {"call", "Hollow/x"},
         1,
         "library NoEntry is loaded, but has no injection entry \"InjectNoEntry\""},
        {"no manifest lists it",
         {"call", "Nobody/x"},
         1,
         "Unable to find service matching the name: class Nobody"},
        {"manifest without path",
         {"call", "Pathless/x"},
         1,
         "No library specified in Services Library Manifest"},
        {"registered but not reflected",
         {"call", "ProbeService/x"},
         1,
         "service \"ProbeService\" has no reflector"},
        {"feature set no manifest lists",
         {"feature", "start", "999"},
         1,
         "Unable to find feature set matching the ID: 999"},
        {"feature set not provisioned",
         {"feature", "start", "202"},
         1,
         "Cannot Start Feature Set 202 on provider as its not provisioned"},
        {"authenticator nobody provides",
         {"auth", "Raven"},
         1,
         "Unable to find authenticator matching the ID: 1201"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = runShell(on(c.arguments));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.describe();
        EXPECT_THAT(run.err, HasSubstr(c.message)) << run.describe();
    }
}

TEST_F(GeneratedResources, AuthFindsAnAuthenticatorByIdOrByNameIgnoringCase) {
    for (const std::string target : {"1000", "heron"}) {
        SCOPED_TRACE(target);
        auto run = runShell(on({"--json", "auth", target}));
        ASSERT_EQ(run.exitCode, 0) << run.describe();
        auto lines = run.jsonLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["id"], 1000);
        EXPECT_EQ(lines[0]["name"], "Heron");
        EXPECT_EQ(lines[0]["displayName"], "Heron Mail");
        EXPECT_EQ(lines[0]["providerName"], "HERON90");
        EXPECT_EQ(lines[0]["library"], "FactoryProbe");
    }
}

}  // namespace
}  // namespace shelltest
