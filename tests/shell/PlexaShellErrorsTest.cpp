// plexa-shell on bad input and on lookups that fail: a clear message and an exit code, never a
// crash, and for a failed lookup the framework's own reasons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

// One row of a table-driven test. The message is looked up as a substring of standard error, so a
// row may give just the telling part. A row that spells out "\n" and the usage line also pins that
// the usage follows the error directly.
struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;  // expected on standard error
};

// The exit code column keeps two kinds of failure apart. Code 2 means the shell itself turned the
// input down; code 1 means the input was well formed but the framework refused it. For example,
// "contactAt=int:i:x" gives 2 because "x" makes no int, while "contactAt=string:i:1" gives 1
// because the string is made and then no overload of contactAt takes it.
TEST(PlexaShellErrors, BadInputGetsAMessageAndANonZeroExitCode) {
    // The numeric rows sit at or past a limit. 2147483648 is one more than the largest 32-bit int.
    // 99999999999 would fit a 64-bit long, yet "long" must still be held to 32 bits. A timeout of
    // 9.3e9 seconds is just over what a signed 64-bit count of nanoseconds can hold (about 9.22e9
    // s). "nan" compares false with both bounds, so a plain "below the minimum or above the
    // maximum" test would let it through.
    const std::vector<ErrorCase> cases{
        {"unknown command", {"frobnicate"}, 2, "unknown command \"frobnicate\""},
        {"unknown option",
         {"call", "ContactService/contactCount", "--bogus"},
         2,
         "error: unknown option \"--bogus\" for \"call\"\n"
         "  usage: plexa-shell call PATH [-p METHOD=TYPE:NAME:VALUE]...\n"},
        {"unknown option before any command",
         {"--bogus", "libraries"},
         2,
         "error: unknown option \"--bogus\""},
        {"extra argument",
         {"get", "ContactService/contactCount", "int:5"},
         2,
         "error: unexpected argument \"int:5\" for \"get\"\n"
         "  usage: plexa-shell get PATH [-p METHOD=TYPE:NAME:VALUE]...\n"},
        {"missing argument",
         {"set", "PresenceService/status"},
         2,
         "usage: plexa-shell set PATH TYPE:VALUE"},
        {"empty path", {"get", ""}, 2, "error: the path is empty"},
        {"empty step in a path",
         {"call", "ContactService//contactAt"},
         2,
         "the path \"ContactService//contactAt\" has an empty step"},
        {"path ending in a slash", {"get", "ContactService/"}, 2, "has an empty step"},
        {"number out of a 32-bit long's range",
         {"call", "ContactService/contactAt", "-p", "contactAt=long:index:99999999999"},
         2,
         "cannot make a parameter of type \"long\" from the value \"99999999999\" (-p "
         "contactAt=...): \"long\" takes whole numbers from -2147483648 to 2147483647"},
        {"number out of int's range",
         {"call", "ContactService/contactAt", "-p", "contactAt=int:index:2147483648"},
         2,
         "\"int\" takes whole numbers from -2147483648 to 2147483647"},
        {"value list with the text separator",
         {"call", "ContactService/importContacts", "-p", "importContacts=list(int):x:1|2"},
         2,
         "the elements of a \"list(int)\" value are separated by ';', not '|'"},
        {"char list with words",
         {"call", "ContactService/findContactsByInitial", "-p",
          "findContactsByInitial=list(char):x:ab;c"},
         2,
         "the elements of a \"list(char)\" value are single characters separated by ';'"},
        {"set a read-only property",
         {"set", "ContactService/contactCount", "int:5"},
         1,
         "error: property \"contactCount\" is read-only\n"},
        {"set a read-only text property",
         {"set", "PresenceService/serviceName", "string:x"},
         1,
         "error: property \"serviceName\" is read-only\n"},
        {"set a value of the right type the property refuses",
         {"set", "PresenceService/simulationPeriod", "int:-5"},
         1,
         "error: property \"simulationPeriod\" refused the value \"-5\""},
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
         "error: --count: must be a whole number from 1 to 2147483647, not \"0\"\n"
         "  usage: plexa-shell monitor PATH"},
        {"monitor count no number",
         {"monitor", "PresenceService/status", "--count", "many"},
         2,
         "--count: must be a whole number from 1"},
        {"monitor count beyond int",
         {"monitor", "PresenceService/status", "--count", "99999999999"},
         2,
         "--count: must be a whole number from 1"},
        {"monitor timeout negative",
         {"monitor", "PresenceService/status", "--timeout", "-1"},
         2,
         "--timeout: must be a number of seconds from 0 to 1000000, not \"-1\""},
        {"monitor timeout huge",
         {"monitor", "PresenceService/status", "--timeout", "1e300"},
         2,
         "--timeout: must be a number of seconds from 0 to 1000000"},
        {"monitor timeout beyond the deadline's range",
         {"monitor", "PresenceService/status", "--timeout", "9.3e9"},
         2,
         "--timeout: must be a number of seconds from 0 to 1000000"},
        {"monitor timeout not a number",
         {"monitor", "PresenceService/status", "--timeout", "nan"},
         2,
         "--timeout: must be a number of seconds from 0 to 1000000"},
        {"bad log spec", {"--log", "loud", "libraries"}, 2, "\"loud\" is no logger level spec"},
        {"missing resources folder",
         {"--resources", "/nonexistent/resources", "libraries"},
         2,
         "the resources folder \"/nonexistent/resources\" does not exist"},
    };
    for (const auto& c : cases) {
        // The trace names the row in a failure report. Together with EXPECT instead of ASSERT
        // below, it lets one failing row be told apart without stopping the rows after it.
        SCOPED_TRACE(c.what);
        auto arguments = c.arguments;
        // The row about a missing folder brings its own --resources, so the samples folder must
        // not be put in front of it. The other rows need the samples, including those starting
        // with another option such as --log. front() requires at least one argument in a row.
        if (arguments.front() != "--resources")
            arguments = onSamples(arguments);
        auto run = runShell(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.describe();
        EXPECT_THAT(run.err, HasSubstr(c.message)) << run.describe();
        EXPECT_THAT(run.err, Not(HasSubstr("179769313486"))) << run.describe();
        EXPECT_FALSE(run.hung);
    }
}

// A resources folder with one working library and the usual ways a library cannot be had.
class GeneratedResources : public testing::Test {
protected:
    // Builds root_/services with one folder per library before each test. FactoryProbe and
    // ShellValues come with a library file; Missing, NoEntry and NoPath each break a different
    // stage of a lookup: opening the file, finding the entry in it, and knowing which file to
    // open. The service names differ between manifests, so a path like "Ghost/x" picks exactly one
    // of these stages.
    void SetUp() override {
        // The process id and the test name keep the folders of test programs running side by side
        // apart, and those of the tests within one program.
        root_ = fs::path(testing::TempDir()) /
                ("plexa-shell-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id has to go first: create_symlink
        // in library() throws when the link already exists.
        fs::remove_all(root_);
        // Feature set 202 is listed here so that starting it gets past the ID lookup and fails at
        // provisioning, whereas 999 is in no manifest and fails at the lookup. The authenticator
        // is spelled "Heron" with a capital, which gives the lookup ignoring case something to
        // ignore.
        library("FactoryProbe", PLEXA_FACTORY_PROBE_LIBRARY,
                "<path>FactoryProbe</path><services><service name=\"ProbeService\" id=\"101\"/>"
                "</services><featuresets><featureset name=\"ProbeFeatures\" id=\"201\"/>"
                "<featureset name=\"ProbeFeaturesAlias\" id=\"202\"/></featuresets>"
                "<authenticators><authenticator name=\"Heron\" id=\"1000\"/></authenticators>");
        // The manifest is in order but no .so is put beside it, so the failure comes from the
        // dynamic loader and its own words must reach the user.
        library("Missing", nullptr,
                "<path>Missing</path><services><service name=\"Ghost\" id=\"500\"/></services>");
        // The file can be loaded but lacks the entry. The name expected in the message,
        // InjectNoEntry, carries the library's name, so renaming this library means changing the
        // expectations in the tests below.
        library("NoEntry", PLEXA_ENTRYLESS_LIBRARY,
                "<path>NoEntry</path><services><service name=\"Hollow\" id=\"501\"/></services>");
        // Without a path element there is nothing to load. A lookup of Pathless reports that, and
        // the libraries command warns about the manifest instead of listing a library.
        library("NoPath", nullptr, "<services><service name=\"Pathless\" id=\"502\"/></services>");
        library("ShellValues", PLEXA_SHELL_VALUES_LIBRARY,
                "<path>ShellValues</path><services><service name=\"ValuesService\" "
                "id=\"900\"/></services>");
    }
    // remove_all deletes symbolic links themselves and doesn't follow them, so the built libraries
    // they point to stay. TearDown also runs after a failed ASSERT in the test body.
    void TearDown() override { fs::remove_all(root_); }

    // Adds services/NAME with NAME.xml and, if file is not null, NAME.so. The body goes into the
    // manifest as it is, so it must be well-formed XML. For "NoPath" the result is
    // <library><name>NoPath</name><services>...</services></library>.
    void library(const std::string& name, const char* file, const std::string& body) {
        const auto folder = root_ / "services" / name;
        fs::create_directories(folder);
        // A link gives the built library the file name that belongs to this manifest without
        // copying it. The target should be an absolute path, as a relative one would be resolved
        // from the link's own folder.
        if (file)
            fs::create_symlink(file, folder / (name + ".so"));
        // The stream is a temporary, destroyed at the end of the statement. The manifest is
        // therefore flushed and closed before a test starts the shell.
        std::ofstream(folder / (name + ".xml"))
            << "<library><name>" << name << "</name>" << body << "</library>\n";
    }

    // The counterpart of onSamples for the generated folder. The option goes in front because it
    // belongs to the program and not to a command: {"auth", "Raven"} becomes {"--resources", ROOT,
    // "auth", "Raven"}. With an empty list no command follows, and the tests pass a script as the
    // second argument of runShell.
    std::vector<std::string> on(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"--resources", root_.string()});
        return arguments;
    }

    fs::path root_;
};

TEST_F(GeneratedResources, AFailedServiceLookupShowsWhyTheServiceCouldNotBeHad) {
    // The commands are all well formed, so each row expects 1 and not 2. What differs is the
    // reason, which must come through from the layer that failed. In the Raven row the user gives
    // a name and the message answers with an ID; the manifests here list only authenticator 1000.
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

TEST_F(GeneratedResources, LibrariesShowsEachLibrarysLoadStateAfterLookups) {
    // The three commands must share one run, since the load states shown by the last are left
    // behind by the two lookups before it. The failing lookups don't stop the script, but they do
    // decide the exit code, even though libraries comes last.
    auto run = runShell(on({}), "call Ghost/x\ncall Hollow/x\nlibraries\n");
    EXPECT_EQ(run.exitCode, 1) << run.describe();
    // No line of the script touched FactoryProbe, so this also shows that listing the libraries
    // doesn't load them.
    EXPECT_THAT(run.out, HasSubstr("FactoryProbe (not loaded)\n"));
    EXPECT_THAT(run.out, HasSubstr("NoEntry (entry missing: InjectNoEntry)\n"));
    // The loader puts its own text before the phrase. "[^\n]*" allows for that and still holds the
    // match to the line of this library.
    EXPECT_THAT(run.out, testing::ContainsRegex("Missing \\(load failed: [^\n]*cannot open shared "
                                                "object file"));
    // The manifest without a path gives no library: named, but the others stay listed.
    EXPECT_THAT(run.err, HasSubstr("warning: no library could be read from the manifest"));
    EXPECT_THAT(run.err, HasSubstr("NoPath.xml"));

    auto json = runShell(on({"--json"}), "call Hollow/x\nlibraries\n");
    const auto lines = json.jsonLines();
    // The failed call yields a JSON object too, so the list of libraries is the second line.
    // ASSERT guards the index used below.
    ASSERT_EQ(lines.size(), 2u) << json.describe();
    // The library is searched for by name, so the test doesn't depend on the listing order.
    // Without the flag, a list lacking NoEntry would skip the checks in the loop and pass.
    bool found = false;
    for (const auto& library : lines[1]["libraries"]) {
        if (library["name"] == "NoEntry") {
            found = true;
            // Text mode shows "entry missing: InjectNoEntry" as one phrase; JSON splits it into a
            // state and its detail, so that a reader need not take the text apart.
            EXPECT_EQ(library["state"], "entry missing");
            EXPECT_EQ(library["loadError"], "InjectNoEntry");
        }
    }
    EXPECT_TRUE(found) << json.describe();
}

TEST_F(GeneratedResources, JsonGivesListsOfPlainValuesAsArraysOfTypedElements) {
    auto run = runShell(on({"--json"}),
                        "call ValuesService/numbers\ncall ValuesService/flags\n"
                        "call ValuesService/words\ncall ValuesService/nothing\n");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    const auto lines = run.jsonLines();
    ASSERT_EQ(lines.size(), 4u) << run.describe();
    EXPECT_EQ(lines[0]["value"], nlohmann::json::parse("[1, -2, 3]"));
    EXPECT_EQ(lines[1]["value"], nlohmann::json::parse("[true, false]"));
    // The second word contains ';', the separator of number lists. It must arrive as one element:
    // two words, not three.
    EXPECT_EQ(lines[2]["value"], nlohmann::json::parse(R"(["a", "b;c"])"));
    // An empty list is [] and not null, which is the form for an empty object or a void result.
    EXPECT_EQ(lines[3]["value"], nlohmann::json::array());
    // Text mode keeps the library's text form, which reads back as a parameter.
    auto text = runShell(on({"call", "ValuesService/words"}));
    // Lists of text are separated by '|', so the ';' within "b;c" needs no escaping.
    EXPECT_EQ(text.out, "a|b;c\n") << text.describe();
}

TEST_F(GeneratedResources, APlugInsOwnTypesAreInTheHelpTypeListAndTypedInJson) {
    // Mood (an enumeration) and Span (a structure with fields) are registered by the plug-in
    // alone: the shell knows them from the type catalogue once the library is loaded.
    auto before = runShell(on({}), "help\n");
    // This run makes no call, so the plug-in hasn't been loaded and its types can't be known yet.
    EXPECT_THAT(before.out, Not(HasSubstr("Mood")));
    // Help comes last in the same run because the calls before it load the plug-in. The argument
    // 1,2 means start 1 and end 2, and the expected answer is 0 to 3. A result that merely echoed
    // the argument would fail, so reading a Span and writing one are both covered.
    auto run = runShell(on({"--json"}),
                        "call ValuesService/mood\ncall ValuesService/span\n"
                        "call ValuesService/widen -p widen=Span:span:1,2\nhelp\n");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    const auto lines = run.jsonLines();
    ASSERT_EQ(lines.size(), 4u) << run.describe();
    EXPECT_EQ(lines[0]["type"], "Mood");
    EXPECT_EQ(lines[0]["value"], "Keen");
    EXPECT_EQ(lines[1]["type"], "Span");
    EXPECT_EQ(lines[1]["value"], nlohmann::json::parse(R"({"start": 9, "end": 17})"));
    EXPECT_EQ(lines[2]["value"], nlohmann::json::parse(R"({"start": 0, "end": 3})"));
    std::string help = lines[3]["text"];
    // The help text may be broken into lines between a type and its kind. With blanks for
    // newlines, "Mood\n(enumeration)" is still found as "Mood (enumeration)".
    std::replace(help.begin(), help.end(), '\n', ' ');
    EXPECT_THAT(help, HasSubstr("Mood (enumeration)"));
    EXPECT_THAT(help, HasSubstr("Span (structure)"));
    EXPECT_THAT(help, HasSubstr("ValuesService (business object)"));
}

TEST_F(GeneratedResources, AuthFindsAnAuthenticatorByIdOrByNameIgnoringCase) {
    // "heron" differs from the manifest's "Heron" in case. Both targets must lead to the same
    // authenticator, so one set of expectations serves for both.
    for (const std::string target : {"1000", "heron"}) {
        SCOPED_TRACE(target);
        auto run = runShell(on({"--json", "auth", target}));
        ASSERT_EQ(run.exitCode, 0) << run.describe();
        auto lines = run.jsonLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["id"], 1000);
        EXPECT_EQ(lines[0]["name"], "Heron");
        // The display name and the provider name are not in the generated manifest, which has just
        // the name and the ID. Finding them here shows that the library was loaded and asked.
        EXPECT_EQ(lines[0]["displayName"], "Heron Mail");
        EXPECT_EQ(lines[0]["providerName"], "HERON90");
        EXPECT_EQ(lines[0]["library"], "FactoryProbe");
    }
}

}  // namespace
}  // namespace shelltest
