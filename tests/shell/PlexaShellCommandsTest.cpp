// plexa-shell's commands on the sample plug-ins: what each prints and its exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;

// Listing alone must not load a library, so a fresh run shows Contacts as not loaded. The script
// run then shows that a load is per library: after ContactService is used, Presence is still not
// loaded.
TEST(PlexaShellCommands, LibrariesListsEveryManifestAndWhetherItIsLoaded) {
    auto run = runShell(onSamples({"libraries"}));
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_THAT(run.out, HasSubstr("Contacts (not loaded)"));
    EXPECT_THAT(run.out, HasSubstr("services:       ContactService (12)"));
    EXPECT_THAT(run.out, HasSubstr("feature sets:   PresenceSimulation (41)"));

    // Using a service loads its library, and the listing says so.
    auto script = runShell(onSamples({}), "get ContactService/contactCount\nlibraries\n");
    ASSERT_EQ(script.exitCode, 0) << script.describe();
    EXPECT_THAT(script.out, HasSubstr("Contacts (injected)"));
    EXPECT_THAT(script.out, HasSubstr("Presence (not loaded)"));
}

TEST(PlexaShellCommands, IntrospectShowsMethodsWithOverloadsAndPropertiesWithTheirKind) {
    auto run = runShell(onSamples({"introspect", "ContactService"}));
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_THAT(run.out, HasSubstr("Contact findContact(string query)"));
    // Both overloads of one name are listed.
    EXPECT_THAT(run.out, HasSubstr("bool removeContact(Contact contact)"));
    // Differs from the overload above only in its parameter, so a listing keyed by method name
    // alone would lose one of the two.
    EXPECT_THAT(run.out, HasSubstr("bool removeContact(string email)"));
    EXPECT_THAT(run.out, HasSubstr("contacts: list(Contact), read-only, list"));
    EXPECT_THAT(run.out, HasSubstr("selectedContact: Contact, read-write, non-list"));
}

// Adds a contact, finds it by name and then by email, and uses the GUID from the first answer in
// later commands. Parameters whose value holds a blank are quoted in the script so that they stay
// one argument.
TEST(PlexaShellCommands, ObjectsReturnedByACallAreReachableByGuidLaterInTheSession) {
    const std::string script =
        "call ContactService/addContact -p \"addContact=string:displayName:Ada Lovelace\" "
        "-p addContact=string:email:ada@example.org\n"
        "call ContactService/findContact/email -p \"findContact=string:query:Ada Lovelace\"\n"
        "call ContactService/findContact -p findContact=string:query:ada@example.org\n";
    auto run = runShell(onSamples({"--json"}), script);
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    auto lines = run.jsonLines();
    // One JSON line per command, in script order; the indexes below depend on it.
    ASSERT_EQ(lines.size(), 3u) << run.describe();
    ASSERT_EQ(lines[0]["objects"].size(), 1u);
    const std::string guid = lines[0]["objects"][0]["guid"];
    EXPECT_EQ(lines[0]["objects"][0]["interface"], "Contact");
    EXPECT_EQ(lines[1]["value"], "ada@example.org");
    // The lookup by email gives the GUID that addContact reported, so both answers stand for one
    // object and not for two with equal fields.
    EXPECT_EQ(lines[2]["objects"][0]["guid"], guid);

    // The remembered GUID starts paths and fills "object" parameters.
    const std::string more =
        script + "get UnifiedBusinessObject:" + guid + "/displayName\n" +
        "introspect UnifiedBusinessObject:" + guid + "\n" +
        "get UnifiedBusinessObject/email -p UnifiedBusinessObject=string:guid:" + guid + "\n" +
        "call ContactService/removeContact -p removeContact=object:contact:" + guid + "\n" +
        "get ContactService/contactCount\n";
    auto second = runShell(onSamples({}), more);
    ASSERT_EQ(second.exitCode, 0) << second.describe();
    EXPECT_THAT(second.out, HasSubstr("Ada Lovelace\n"));
    EXPECT_THAT(second.out, HasSubstr("displayName: string, read-write, non-list"));
    // The script has already printed this address once. Tying it to the end of the introspection
    // output proves that this one comes from the get that passes the GUID as a parameter.
    EXPECT_THAT(second.out, HasSubstr("non-list\nada@example.org\n"));
    // The "true" is the answer of removeContact and the 0 is the count after it, so the object
    // parameter reached the contact that was added.
    EXPECT_THAT(second.out, HasSubstr("true\n0\n"));

    // A result's path is the path as given: one that starts at an object keeps its GUID.
    auto json = runShell(onSamples({"--json"}),
                         script + "get UnifiedBusinessObject:" + guid + "/displayName\n");
    ASSERT_EQ(json.exitCode, 0) << json.describe();
    // Three lines from the script and one from the added get, which is therefore at index 3.
    ASSERT_EQ(json.jsonLines().size(), 4u) << json.describe();
    EXPECT_EQ(json.jsonLines()[3]["path"], "UnifiedBusinessObject:" + guid + "/displayName");
}

// The command is passed as arguments, with no earlier command that could have loaded the library.
// The parameter text thus names a type that becomes known only in the course of the same command.
TEST(PlexaShellCommands, PlugInParameterTypesWorkInTheFirstCommandOfASession) {
    // The plug-in registers its types when its library is injected, which the command causes.
    auto run = runShell(onSamples({"call", "ContactService/addContact", "-p",
                                   "addContact=ContactCard:card:Alice Liddell;alice@example.com"}));
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    // Checks only the fixed start of the answer, which leaves the GUID after it open.
    EXPECT_THAT(run.out, testing::StartsWith("Contact "));
}

// Each set prints the value it has set and each get prints it again, hence two equal lines per
// property. The last get names the property as GETstatusMessage and must read the same value as
// the plain name would.
TEST(PlexaShellCommands, SetChangesAPropertyThatGetThenReads) {
    auto run = runShell(onSamples({}),
                        "set PresenceService/status PresenceStatus:Away\n"
                        "get PresenceService/status\n"
                        "set PresenceService/statusMessage \"string:at lunch\"\n"
                        "get PresenceService/GETstatusMessage\n");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_EQ(run.out, "Away\nAway\nat lunch\nat lunch\n");
}

TEST(PlexaShellCommands, FeatureCommandsStartQueryAndStopAFeatureSet) {
    auto run = runShell(onSamples({}),
                        "feature status 41\nfeature deps 41\nfeature start 41\n"
                        "feature status 41\nfeature stop 41\nfeature status 41\n");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    // Six commands give six lines, compared as a whole so that extra output fails too. The set
    // stays provisioned throughout; only the started part follows start and stop, and the last
    // line equals the first.
    EXPECT_EQ(run.out,
              "feature set 41: provisioned, not started\n"
              "feature set 41 depends on: (none)\n"
              "feature set 41: started\n"
              "feature set 41: provisioned, started\n"
              "feature set 41: stopped\n"
              "feature set 41: provisioned, not started\n");
}

TEST(PlexaShellCommands, AuthShowsTheAuthenticatorASampleLibraryProvides) {
    // Asks in lower case for the authenticator whose name is printed as "Raven", so the lookup
    // must not depend on that difference in case.
    auto run = runShell(onSamples({"auth", "raven"}));
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_EQ(run.out,
              "authenticator 1201\n"
              "  name:          Raven\n"
              "  display name:  Raven Messenger\n"
              "  provider name: Raven\n"
              "  library:       Accounts\n");
}

// Runs one script twice, without and with --reveal-secrets, and compares how the token is printed.
// The account must be created before the sign-in, and both use the same password; the token is
// read last.
TEST(PlexaShellCommands, SecureStringsAreMaskedUnlessRevealed) {
    const std::string password = "correct horse battery";
    const std::string script =
        "call AccountService/createAccount -p createAccount=string:provider:Raven "
        "-p createAccount=string:account:ada -p \"createAccount=securestring:password:" +
        password + "\"\n" +
        "call AccountService/signIn -p signIn=string:provider:Raven -p signIn=string:account:ada "
        "-p \"signIn=securestring:password:" +
        password + "\"\n" + "get AccountService/token\n";

    auto masked = runShell(onSamples({}), script);
    ASSERT_EQ(masked.exitCode, 0) << masked.describe();
    // The two "true" lines answer createAccount and signIn, and the mask takes the place of the
    // token.
    EXPECT_EQ(masked.out, "true\ntrue\n********\n");
    // The exact comparison above already covers the normal output, so only the error output still
    // has to be searched for the password.
    EXPECT_THAT(masked.err, testing::Not(HasSubstr(password)));

    auto revealed = runShell(onSamples({"--json", "--reveal-secrets"}), script);
    ASSERT_EQ(revealed.exitCode, 0) << revealed.describe();
    auto lines = revealed.jsonLines();
    ASSERT_EQ(lines.size(), 3u) << revealed.describe();
    // The token's text is not fixed by the test, so it only has to be non-empty and different from
    // the mask.
    const std::string token = lines[2]["value"];
    EXPECT_FALSE(token.empty());
    EXPECT_NE(token, "********");
}

}  // namespace
}  // namespace shelltest
