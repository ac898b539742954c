// plexa-shell never shows or keeps a secure string's value: not on stdout or stderr, not in
// --json output, not in the log file, not in the prompt's history.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

const std::string kSecret = "HUNTER2SECRET";

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every way a command can carry a secure value, as the words of one command.
struct SecretCase {
    const char* what;
    std::vector<std::string> words;
};

const std::vector<SecretCase>& secretCases() {
    static const std::vector<SecretCase> cases{
        {"a call that signs in",
         {"call", "AccountService/signIn", "-p", "signIn=string:provider:Raven", "-p",
          "signIn=string:account:ada", "-p", "signIn=securestring:password:" + kSecret}},
        {"the long type name",
         {"call", "AccountService/signIn", "-p", "signIn=plexa::SecureString:password:" + kSecret}},
        {"a list of secure strings",
         {"call", "AccountService/signIn", "-p",
          "signIn=list(securestring):passwords:" + kSecret + "|x"}},
        {"another letter case",
         {"call", "AccountService/signIn", "-p", "signIn=SecureString:password:" + kSecret}},
        {"a -p without '='",
         {"call", "AccountService/signIn", "-p", "signIn:securestring:password:" + kSecret}},
        {"a -p without a name",
         {"call", "AccountService/signIn", "-p", "signIn=securestring:" + kSecret}},
        {"a -p naming another step",
         {"call", "AccountService/signIn", "-p", "signOut=securestring:password:" + kSecret}},
        {"a -p word given without -p",
         {"call", "AccountService/signIn", "signIn=securestring:password:" + kSecret}},
        {"a value set on a read-only property",
         {"set", "AccountService/token", "securestring:" + kSecret}},
        {"a value set with a malformed path",
         {"set", "AccountService//token", "securestring:" + kSecret}},
        // A type the shell cannot name may be a misspelt secure string: its value is masked.
        {"a misspelt secure type",
         {"call", "AccountService/signIn", "-p", "signIn=securestrin:password:" + kSecret}},
        {"a short secure type",
         {"call", "AccountService/signIn", "-p", "signIn=sstring:password:" + kSecret}},
        {"a -p without a type",
         {"call", "AccountService/signIn", "-p", "signIn=password:" + kSecret}},
        {"a -p with an empty type",
         {"call", "AccountService/signIn", "-p", "signIn=:password:" + kSecret}},
        {"a -p without type or name", {"call", "AccountService/signIn", "-p", "signIn=" + kSecret}},
        {"a -p joined to its option",
         {"call", "AccountService/signIn", "--parameter=signIn=sstring:password:" + kSecret}},
        {"a misspelt -p word given without -p",
         {"call", "AccountService/signIn", "signIn=securestrin:password:" + kSecret}},
        {"a value set under a misspelt type",
         {"set", "AccountService/token", "securestrin:" + kSecret}},
        {"a value set under a short type", {"set", "AccountService/token", "sstring:" + kSecret}},
        {"a value set without a type", {"set", "AccountService/token", kSecret}},
        {"a value set with an empty type", {"set", "AccountService/token", ":" + kSecret}},
    };
    return cases;
}

std::string asLine(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& word : words)
        line += (line.empty() ? "" : " ") + ("'" + word + "'");
    return line;
}

class PlexaShellSecrets : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(testing::TempDir()) / ("plexa-shell-secrets-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        logFile_ = root_ / "shell.log";
        // The child inherits the log file; "--log debug" makes the framework log freely.
        setenv("PLEXA_LOG_FILE", logFile_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("PLEXA_LOG_FILE");
        fs::remove_all(root_);
    }

    void expectNoSecret(const std::string& where, const std::string& text) {
        EXPECT_THAT(text, Not(HasSubstr(kSecret))) << where << ":\n" << text;
    }

    fs::path root_;
    fs::path logFile_;
};

TEST_F(PlexaShellSecrets, NoOutputLogOrErrorShowsTheValue) {
    for (const auto& c : secretCases()) {
        SCOPED_TRACE(c.what);
        for (const bool json : {false, true}) {
            std::vector<std::string> options{"--log", "debug"};
            if (json)
                options.push_back("--json");
            // As arguments.
            auto arguments = options;
            arguments.insert(arguments.end(), c.words.begin(), c.words.end());
            auto run = runShell(onSamples(arguments));
            EXPECT_NE(run.exitCode, -1) << run.describe();
            expectNoSecret("stdout", run.out);
            expectNoSecret("stderr", run.err);
            // As a script line, twice: the second after a line that failed.
            auto script =
                runShell(onSamples(options), asLine(c.words) + "\n" + asLine(c.words) + "\n");
            expectNoSecret("script stdout", script.out);
            expectNoSecret("script stderr", script.err);
        }
    }
    expectNoSecret("log file", readFile(logFile_));
    EXPECT_FALSE(readFile(logFile_).empty());  // the log was written at all
}

TEST_F(PlexaShellSecrets, ThePromptsHistoryKeepsTheLinesWithTheValueMasked) {
    std::string input;
    for (const auto& c : secretCases())
        input += asLine(c.words) + "\n";
    input += "call AccountService/signIn -p \"signIn=securestring:password:" + kSecret +
             "\n";  // an unbalanced quote
    // Lines without a secret are kept as typed.
    input += "call ContactService/contactAt -p contactAt=int:index:0\n";
    input += "set PresenceService/statusMessage \"string:at lunch\"\n";
    input += "quit\n";
    auto run = runShellOnTerminal(onSamples({"--log", "debug"}), input, root_.string());
    EXPECT_EQ(run.exitCode, 0) << run.describe();
    const std::string history = readFile(root_ / ".plexa_shell_history");
    expectNoSecret("history", history);
    // The lines are kept, masked, so they can be recalled and completed.
    EXPECT_THAT(history, HasSubstr("AccountService/signIn"));
    EXPECT_THAT(history, HasSubstr("securestring:password:********"));
    EXPECT_THAT(history, HasSubstr("signIn=sstring:password:********"));
    // A value without a type is masked whole (libedit writes a blank as "\\040").
    EXPECT_THAT(history, HasSubstr("set\\040AccountService/token\\040********\n"));
    EXPECT_THAT(history, HasSubstr("-p\\040contactAt=int:index:0\n"));
    EXPECT_THAT(history, HasSubstr("statusMessage\\040\"string:at\\040lunch\"\n"));
    expectNoSecret("log file", readFile(logFile_));
}

}  // namespace
}  // namespace shelltest
