// The Accounts sample plug-in: providers of the built-in table and sign-in with secure strings.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ManualClock.h"
#include "SampleWorld.h"
#include "foundation/SecureString.h"
#include "foundation/SecureStringBuffer.h"
#include "framework/Authenticator.h"
#include "reflection/TypedReturnValue.h"

namespace {

using samplestest::Outcome;
using samplestest::Param;
using samplestest::SampleWorld;

// The main test signs in with this text and later searches the log for it, so it has to be a text
// that would not turn up in a log message by chance. At 21 characters it is also long enough for
// createAccount, which refuses "short".
constexpr const char* kPassword = "correct horse battery";

// Both helpers turn their arguments into typed parameters for a call through the interpreter, so a
// test picks an overload by the type name it passes. Results come back as an Outcome, and the
// state behind them is read through further AccountService properties.
class Accounts : public SampleWorld {
protected:
    // The type and the value of the provider travel together: "unsigned int" goes with an id such
    // as "1201", "string" with a name such as "Raven". Both reach the same provider.
    Outcome create(const std::string& providerType, const std::string& provider,
                   const std::string& account, const std::string& password) {
        return call("AccountService/createAccount",
                    {{"createAccount", providerType, "provider", provider},
                     {"createAccount", "string", "account", account},
                     {"createAccount", "plexa::SecureString", "password", password}});
    }
    // The password type can be replaced so that a test can send the password as a plain "string"
    // and see the call refused. The default "securestring" and the "plexa::SecureString" used by
    // create() are both accepted as names of the secure type.
    Outcome signIn(const std::string& providerType, const std::string& provider,
                   const std::string& account, const std::string& password,
                   const std::string& passwordType = "securestring") {
        return call("AccountService/signIn", {{"signIn", providerType, "provider", provider},
                                              {"signIn", "string", "account", account},
                                              {"signIn", passwordType, "password", password}});
    }
    // The clear text of the token property, read as a host would.
    std::string token() {
        Outcome read = call("AccountService/token");
        auto secure =
            std::dynamic_pointer_cast<PlexaUnified::TypedReturnValue<plexa::SecureString>>(
                read.value);
        EXPECT_TRUE(secure) << "the token is not a secure string";
        // A failed cast has already marked the test as failed, so the empty text returned here
        // cannot let a caller that expects "" pass.
        return secure ? read.text : std::string();
    }
};

TEST_F(Accounts, ProvidersOfTheBuiltInTableAreFoundByIdAndName) {
    // The names are given in lower case and still match, while the name read back keeps its own
    // spelling, "Finch". The display name is a separate text: 1201 is "Raven" by name but "Raven
    // Messenger" for display.
    EXPECT_EQ(factory->getAuthenticatorId("raven"), 1201u);
    EXPECT_EQ(factory->getAuthenticatorId("kite"), 1001u);
    EXPECT_EQ(factory->getAuthenticatorName(1877), "Finch");
    EXPECT_EQ(factory->getAuthenticatorDisplayName(1201), "Raven Messenger");
    EXPECT_TRUE(factory->getAuthenticator(1001));
    EXPECT_EQ(call("AccountService/findAuthenticatorId",
                   {{"findAuthenticatorId", "string", "p", "FINCH"}})
                  .text,
              "1877");
}

TEST_F(Accounts, SignInTakesThePasswordAsASecureStringAndIssuesASecureToken) {
    plexatest::LogCapture log;
    struct Row {
        std::string what;
        std::function<Outcome()> run;
        std::string expected;  // the text, or a part of the error message
    };
    // The rows share one world and run in order. The first creates alice at 1201, so the second,
    // which names the same provider as "Raven", is a duplicate despite its other password. The
    // sign-in rows need that account to exist.
    const std::vector<Row> rows = {
        {"create", [&] { return create("unsigned int", "1201", "alice", kPassword); }, "true"},
        {"create twice", [&] { return create("string", "Raven", "alice", "another password"); },
         "false"},
        {"short password", [&] { return create("unsigned int", "1201", "bob", "short"); }, "false"},
        {"unknown provider", [&] { return create("unsigned int", "4242", "bob", kPassword); },
         "false"},
        {"wrong password", [&] { return signIn("unsigned int", "1201", "alice", "not it"); },
         "false"},
        {"other provider", [&] { return signIn("string", "Finch", "alice", kPassword); }, "false"},
        {"password as a plain string",
         [&] { return signIn("unsigned int", "1201", "alice", kPassword, "string"); },
         "The parameters entered for Method \"signIn\" are not valid."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Outcome outcome = row.run();
        // A successful call must match in full, a failed one only at the start of its error
        // message, cut to the length of the expected text.
        EXPECT_EQ(outcome.ok ? outcome.text : outcome.error.substr(0, row.expected.size()),
                  row.expected)
            << outcome;
    }
    EXPECT_EQ(call("AccountService/signedIn").text, "false");
    // The wrong password and the wrong provider make two. The plain string password fails while
    // parameters are matched, before a sign-in is attempted, so it is not counted.
    EXPECT_EQ(call("AccountService/refusedSignIns").text, "2");
    EXPECT_EQ(token(), "");

    ASSERT_EQ(signIn("string", "RAVEN", "alice", kPassword).text, "true");
    EXPECT_EQ(call("AccountService/signedIn").text, "true");
    EXPECT_EQ(call("AccountService/account").text, "alice");
    EXPECT_EQ(call("AccountService/provider").text, "Raven");
    EXPECT_EQ(call("AccountService/tokenValid").text, "true");
    std::string first = token();
    EXPECT_GE(first.size(), 43u);
    // This sign-in happens without a sign-out in between, so it shows that a repeated sign-in
    // replaces the token instead of handing out the current one.
    ASSERT_EQ(signIn("unsigned int", "1201", "alice", kPassword).text, "true");
    std::string second = token();
    EXPECT_NE(first, second) << "a sign-in must issue a new token";
    EXPECT_TRUE(factory->getAuthenticator(1201)->isSignedIn("alice"));

    call("AccountService/signOut");
    EXPECT_EQ(call("AccountService/signedIn").text, "false");
    EXPECT_EQ(token(), "");
    // Signing out has to reach the provider too, not only the service properties checked above.
    EXPECT_FALSE(factory->getAuthenticator(1201)->isSignedIn("alice"));

    // The capture started before the first row, so refused calls are covered as well as successful
    // ones. An empty token would be found at position 0 of a message and fail the check, so it
    // cannot slip through.
    for (const auto& message : log.messages()) {
        EXPECT_EQ(message.find(kPassword), std::string::npos) << message;
        EXPECT_EQ(message.find(first), std::string::npos) << message;
        EXPECT_EQ(message.find(second), std::string::npos) << message;
    }
}

TEST_F(Accounts, TokenExpiresAfterItsLifetime) {
    plexatest::ManualClock clock;
    EXPECT_FALSE(
        call("AccountService/tokenLifetimeHours", {{"tokenLifetimeHours", "float", "h", "0"}}).ok);
    // The lifetime is set before the sign-in whose token is tested. 0.5 hours gives 30 minutes,
    // and the refused 0 above shows that a lifetime has to be positive.
    ASSERT_EQ(
        call("AccountService/tokenLifetimeHours", {{"tokenLifetimeHours", "float", "h", "0.5"}})
            .text,
        "0.5");
    ASSERT_EQ(create("unsigned int", "1877", "carol", kPassword).text, "true");
    ASSERT_EQ(signIn("unsigned int", "1877", "carol", kPassword).text, "true");

    clock.advance(std::chrono::minutes(29));
    EXPECT_EQ(call("AccountService/tokenValid").text, "true");
    // The steps add up: 29 minutes is inside the 30 minute lifetime, 29 + 2 = 31 is past it. The
    // manual clock makes this exact without real waiting.
    clock.advance(std::chrono::minutes(2));
    EXPECT_EQ(call("AccountService/tokenValid").text, "false");
}

}  // namespace
