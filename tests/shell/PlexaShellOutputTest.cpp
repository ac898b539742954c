// What plexa-shell prints: human forms in text mode, typed values in JSON, JSON only on stdout
// with --json, the version, and the callback parameters introspection cannot make.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

// The double quotes keep the argument with a blank in one piece when the script line is split.
// Both -p options name the same method, one for each of its parameters. The closing newline lets
// further commands be appended directly.
const std::string kAddAda =
    "call ContactService/addContact -p \"addContact=string:displayName:Ada Lovelace\" "
    "-p addContact=string:email:ada@example.org\n";

TEST(PlexaShellOutput, TextModeShowsAnEmptyObjectAsNoneAndAVoidResultAsNothing) {
    auto run = runShell(onSamples({}),
                        "get ContactService/selectedContact\n"
                        "call AccountService/signOut\n"
                        "get ContactService/contactCount\n");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    // Three commands give two lines: "(none)" for the selection, nothing for signOut, and 0 for
    // the count. Comparing the whole output is what proves that the void call printed not even a
    // blank line.
    EXPECT_EQ(run.out, "(none)\n0\n");
    EXPECT_THAT(run.out, Not(HasSubstr("NULL_SHARED_PTR")));
    EXPECT_THAT(run.out, Not(HasSubstr("VOID")));
}

TEST(PlexaShellOutput, JsonValuesCarryTheirTypes) {
    auto run = runShell(onSamples({"--json"}),
                        kAddAda +
                            "get ContactService/available\n"           // bool
                            "get ContactService/contactCount\n"        // int
                            "get AccountService/tokenLifetimeHours\n"  // float
                            "get ContactService/serviceName\n"         // string
                            "get ContactService/contacts\n"            // list of objects
                            "get ContactService/selectedContact\n"     // empty object
                            "call AccountService/signOut\n"            // void
                            "get AccountService/token\n");             // secure string
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    auto lines = run.jsonLines();
    ASSERT_EQ(lines.size(), 9u) << run.describe();
    const auto& contact = lines[0]["value"];
    ASSERT_TRUE(contact.is_object()) << contact;
    EXPECT_EQ(contact["type"], "Contact");
    // The guid is kept to compare with the list of contacts further down, showing that both lines
    // speak of the same object.
    const std::string guid = contact["guid"];
    EXPECT_TRUE(lines[1]["value"].is_boolean()) << lines[1];
    EXPECT_EQ(lines[2]["value"], 1);
    EXPECT_TRUE(lines[3]["value"].is_number()) << lines[3];
    EXPECT_EQ(lines[4]["value"], "ContactService");
    ASSERT_TRUE(lines[5]["value"].is_array()) << lines[5];
    ASSERT_EQ(lines[5]["value"].size(), 1u);
    EXPECT_EQ(lines[5]["value"][0]["guid"], guid);
    EXPECT_TRUE(lines[6]["value"].is_null()) << lines[6];
    EXPECT_TRUE(lines[7]["value"].is_null()) << lines[7];
    // A secure string is shown as a fixed mask, in JSON as in any other output a user might save.
    EXPECT_EQ(lines[8]["value"], "********");
}

TEST(PlexaShellOutput, WithJsonStandardOutputHoldsJsonOnly) {
    // Help, usage errors and failing lines of a script: one JSON object each, a failure with
    // its line number.
    auto run = runShell(onSamples({"--json"}),
                        "help\n"
                        "-h\n"
                        "call --help\n"
                        "auth \"-1\"\n"
                        "get ContactService/contactCount --bogus\n"
                        "monitor PresenceService/status --count 0\n");
    EXPECT_EQ(run.exitCode, 1) << run.describe();  // the first failing line's code
    auto lines = run.jsonLines();                  // fails the test on a line that is no JSON
    ASSERT_EQ(lines.size(), 6u) << run.describe();
    EXPECT_EQ(lines[0]["command"], "help");
    EXPECT_THAT(lines[0]["text"].get<std::string>(), HasSubstr("Exit codes: 0 success"));
    EXPECT_EQ(lines[1]["command"], "help");
    EXPECT_THAT(lines[2]["text"].get<std::string>(), HasSubstr("PATH"));
    EXPECT_EQ(lines[3]["ok"], false);
    EXPECT_EQ(lines[3]["line"], 4);
    EXPECT_EQ(lines[4]["line"], 5);
    EXPECT_EQ(lines[4]["exitCode"], 2);
    EXPECT_EQ(lines[4]["command"], "get");
    EXPECT_THAT(lines[4]["error"].get<std::string>(), HasSubstr("unknown option \"--bogus\""));
    EXPECT_EQ(lines[5]["line"], 6);

    // No resources folder is given: help must work without one, and --json must hold for it even
    // when no command is run.
    auto help = runShell({"--json", "--help"});
    EXPECT_EQ(help.exitCode, 0) << help.describe();
    ASSERT_EQ(help.jsonLines().size(), 1u) << help.describe();
}

TEST(PlexaShellOutput, HelpNamesTheProgramTheExitCodesAndTheListSyntax) {
    // Help is asked for once as an option and once as a command in a script. Both must give the
    // same essentials, though only the second run has a resources folder.
    for (const auto& run : {runShell({"--help"}), runShell(onSamples({}), "help\n")}) {
        EXPECT_EQ(run.exitCode, 0) << run.describe();
        EXPECT_THAT(run.out, HasSubstr("Usage: plexa-shell [OPTIONS]"));
        EXPECT_THAT(run.out, HasSubstr("Exit codes: 0 success; 1 the framework refused or "
                                       "failed; 2 bad input or usage"));
        EXPECT_THAT(run.out, HasSubstr("list(string):emails:a@x|b@y"));
        EXPECT_THAT(run.out, HasSubstr("list(int):ids:1;2;3"));
        EXPECT_THAT(run.out, HasSubstr("-p findContact=string:query:ada"));
    }
    // The run of blanks is part of the expectation: it pins the column in which the option
    // descriptions start.
    EXPECT_THAT(runShell({"--help"}).out,
                HasSubstr("--json                      print JSON Lines"));
}

TEST(PlexaShellOutput, HelpOfACommandIsThatCommandsHelpInEveryMode) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        // The script for the shell's standard input; empty where the command is among the
        // arguments.
        std::string input;
    };
    const std::vector<Case> cases{
        {"script", onSamples({}), "help set\n"},
        {"script with ?", onSamples({}), "? set\n"},
        {"command line", {"help", "set"}, ""},
        {"JSON script", onSamples({"--json"}), "help set\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = runShell(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, 0) << run.describe();
        EXPECT_EQ(run.err, "") << run.describe();
        std::string text = run.out;
        // onSamples puts its own two arguments first, so the JSON row ends up as {"--resources",
        // DIR, "--json"} and is recognised by its last element. Testing the first one as well
        // covers a row that starts with --json.
        if (c.arguments.front() == "--json" || c.arguments.back() == "--json") {
            ASSERT_EQ(run.jsonLines().size(), 1u) << run.describe();
            EXPECT_EQ(run.jsonLines()[0]["command"], "help");
            // From here on text holds the help itself in every mode, so the same two checks apply
            // to all rows.
            text = run.jsonLines()[0]["text"];
        }
        // The line starts with the command's own name. The general help would say "Usage:
        // plexa-shell [OPTIONS]" instead and fail this check.
        EXPECT_THAT(text, HasSubstr("Usage: set [OPTIONS] PATH VALUE"));
        EXPECT_THAT(text, HasSubstr("TYPE:VALUE, e.g. string:Away"));
    }
}

TEST(PlexaShellOutput, VersionNamesTheFrameworkVersion) {
    auto run = runShell({"--version"});
    EXPECT_EQ(run.exitCode, 0) << run.describe();
    // MatchesRegex must match the whole output, so an extra line or a suffix after the third
    // number fails.
    EXPECT_THAT(run.out, testing::MatchesRegex("plexa-shell [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    auto json = runShell({"--json", "--version"});
    ASSERT_EQ(json.jsonLines().size(), 1u) << json.describe();
    // The shell has no version of its own to keep in step: the two fields must agree.
    EXPECT_EQ(json.jsonLines()[0]["version"], json.jsonLines()[0]["framework"]);
}

TEST(PlexaShellOutput, IntrospectSaysWhichCallbackParametersTheShellCannotMake) {
    auto run = runShell(onSamples({"introspect", "ContactService"}));
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_THAT(run.out, HasSubstr("VOID addContactListener(ContactListener listener)  [callback "
                                   "parameter listener: the shell cannot make it]\n"));
    // The newline directly after the closing bracket shows that no callback note was added to a
    // method whose parameters the shell can make.
    EXPECT_THAT(run.out, HasSubstr("    Contact contactAt(int index)\n"));  // others unchanged

    auto json = runShell(onSamples({"--json", "introspect", "ContactService"}));
    ASSERT_EQ(json.exitCode, 0) << json.describe();
    const auto lines = json.jsonLines();
    ASSERT_EQ(lines.size(), 1u) << json.describe();
    // The field is present only where it has something to say. Other methods lack it altogether,
    // rather than carrying an empty array.
    for (const auto& method : lines[0]["methods"]) {
        if (method["name"] == "addContactListener")
            EXPECT_EQ(method["callbackParameters"], nlohmann::json::array({"listener"}));
        else
            EXPECT_FALSE(method.contains("callbackParameters")) << method;
    }
}

TEST(PlexaShellOutput, LibrariesSaysWhichManifestsCouldNotBeRead) {
    // This test isn't part of a fixture and so makes and clears its own folder, with the process
    // id in the name to keep parallel runs apart.
    const fs::path root =
        fs::path(testing::TempDir()) / ("plexa-shell-manifests-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "services" / "Broken");
    std::ofstream(root / "services" / "Broken" / "Broken.xml") << "this is no XML <\n";

    // Nothing readable: a failure, and the blank loader entry shown with what it means.
    auto none = runShell({"--resources", root.string(), "libraries"});
    EXPECT_EQ(none.exitCode, 1) << none.describe();
    EXPECT_THAT(none.err, HasSubstr("no library could be read from the manifest " +
                                    (root / "services" / "Broken" / "Broken.xml").string()));
    // An error line with nothing but blanks after the colon would tell the user nothing; the
    // reason checked next has to be there instead.
    EXPECT_THAT(none.err, Not(HasSubstr("error:  \n")));
    EXPECT_THAT(none.err, HasSubstr("could not be read as an XML document"));
    EXPECT_THAT(none.out, Not(HasSubstr("no libraries below")));

    // One good library beside it: listed, and the broken manifest is a warning.
    fs::create_directories(root / "services" / "Contacts");
    const fs::path samples = onSamples({}).at(1);  // {"--resources", DIR}
    // The target folder already exists, so the contents of Contacts are copied into it, subfolders
    // included. The Broken folder stays, so the second run meets one good and one bad manifest.
    fs::copy(samples / "services" / "Contacts", root / "services" / "Contacts",
             fs::copy_options::recursive);
    auto some = runShell({"--json", "--resources", root.string(), "libraries"});
    // The same broken manifest gave exit code 1 above. One readable library is enough to turn the
    // failure into a warning.
    EXPECT_EQ(some.exitCode, 0) << some.describe();
    auto lines = some.jsonLines();
    ASSERT_EQ(lines.size(), 1u) << some.describe();
    EXPECT_EQ(lines[0]["libraries"].size(), 1u);
    EXPECT_EQ(lines[0]["unreadManifests"].size(), 1u);
    // The warning goes to standard error even with --json, which leaves the single JSON line on
    // standard output intact.
    EXPECT_THAT(some.err, HasSubstr("warning: no library could be read from the manifest"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace shelltest
