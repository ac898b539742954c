// plexa-shell stats and top: the shell's own framework as figures, once and as a live view.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ShellRunner.h"

namespace shelltest {
namespace {

using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

// Runs plexa-shell as a child process and checks the figures it reports about its own framework.
// The stats tests feed a short script whose calls are known, then compare the sections printed, as
// text or as one JSON object each. The top tests drive a terminal in stages, each stage waiting
// for a given text before the next input goes in, and look at single frames. The calls below are
// the shared start of the scripts: two reads of one member and one of another, so stats should
// report two members with 2 and 1 calls.
const std::string kCalls =
    "get ContactService/contactCount\n"
    "get ContactService/contactCount\n"
    "get ContactService/serviceId\n";

TEST(PlexaShellStats, JsonGivesOneTypedObjectPerSectionWithTheSessionsCalls) {
    auto run = runShell(onSamples({"--json"}), kCalls + "stats\n");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    auto lines = run.jsonLines();
    // The three reads take indexes 0 to 2, so the sections sit at 3 to 6. The checks below use
    // those indexes directly, hence an ASSERT that stops the test on any other count.
    ASSERT_EQ(lines.size(), 7u) << run.describe();  // three values, four sections
    std::vector<std::string> sections;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["command"], "stats");
        sections.push_back(lines[i]["section"]);
    }
    EXPECT_THAT(sections, testing::ElementsAre("dispatcher", "pool", "libraries", "members"));

    const auto& dispatcher = lines[3];
    EXPECT_TRUE(dispatcher["queueLength"].is_number_integer());
    EXPECT_TRUE(dispatcher["tasksRun"].is_number_unsigned());
    EXPECT_EQ(dispatcher["taskRunning"], false);  // stats itself runs outside any task
    EXPECT_TRUE(dispatcher["runningTaskName"].is_null());
    EXPECT_EQ(dispatcher["stallCount"], 0);
    EXPECT_EQ(lines[4]["threads"], 4);  // the background dispatcher's pool

    for (const auto& library : lines[5]["libraries"]) {
        SCOPED_TRACE(library.dump());
        // The script calls only ContactService, so Contacts is the one library expected to be
        // loaded.
        const bool contacts = library["name"] == "Contacts";
        EXPECT_EQ(library["state"], contacts ? "injected" : "not loaded");
        EXPECT_TRUE(library["loadMicros"].is_number_integer());
        // Comparing the two booleans checks both directions: a time above zero for Contacts, and
        // none for a library that was not loaded.
        EXPECT_EQ(library["loadMicros"].get<long long>() > 0, contacts);  // dlopen took time
        EXPECT_TRUE(library["loadError"].is_null());
    }

    const auto& members = lines[6]["members"];
    // Calls are grouped by member: three calls give two entries, and stats adds none for itself.
    ASSERT_EQ(members.size(), 2u) << run.describe();
    EXPECT_EQ(members[0]["service"], "ContactService");
    EXPECT_EQ(members[0]["member"], "contactCount");  // the busiest first
    EXPECT_EQ(members[0]["calls"], 2);
    EXPECT_EQ(members[1]["member"], "serviceId");
    EXPECT_EQ(members[1]["calls"], 1);
    EXPECT_EQ(members[0]["failures"], 0);
    EXPECT_EQ(lines[6]["unrecordedCalls"], 0);
    // Timings differ from run to run, so only their relation is checked.
    EXPECT_GE(members[0]["maxMicros"].get<long long>(), members[0]["meanMicros"].get<long long>());
}

TEST(PlexaShellStats, TextShowsEveryBlockAndFailedCallsCountToo) {
    // The failing call stands before stats, so its failure is already counted when the figures are
    // printed. The script goes on after it.
    auto run = runShell(onSamples({}), kCalls + "call ContactService/nothingHere\nstats\n");
    EXPECT_EQ(run.exitCode, 1) << run.describe();  // the failed call's line
    for (const char* block : {"services dispatcher\n", "background pool\n", "libraries\n",
                              "busiest members\n", "  stalls:         0\n"})
        EXPECT_THAT(run.out, HasSubstr(block));
    EXPECT_THAT(run.out, testing::ContainsRegex("  Contacts +injected +load [0-9.]+ ms"));
    EXPECT_THAT(run.out,
                testing::ContainsRegex("ContactService/contactCount +2 calls, 0 failed, mean"));
    // Even a member that does not exist gets an entry, with its one call counted as failed.
    EXPECT_THAT(run.out, testing::ContainsRegex("ContactService/nothingHere +1 call, 1 failed"));
}

TEST(PlexaShellStats, BeforeAnyCallNoMemberAndMembersBoundsTheList) {
    auto none = runShell(onSamples({"stats"}));
    EXPECT_EQ(none.exitCode, 0) << none.describe();
    EXPECT_THAT(none.out, HasSubstr("busiest members\n  (no calls yet)\n"));
    // The script calls two members, so a single entry shows that the limit cut the list. The
    // members section is the last line, hence back().
    auto one = runShell(onSamples({"--json"}), kCalls + "stats --members 1\n");
    ASSERT_EQ(one.exitCode, 0) << one.describe();
    EXPECT_EQ(one.jsonLines().back()["members"].size(), 1u);
}

TEST(PlexaShellStats, UsageErrorsExitTwoWithTheUsageLine) {
    // Each case pairs the arguments with a part of the message expected on stderr. Exit code 2
    // marks wrong usage, as opposed to 1 for a call that failed. The descriptor 1000 is a
    // well-formed number, so its message comes from a check that it is open.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"stats", "--members", "x"}, "usage: plexa-shell stats [--members N]"},
        {{"stats", "extra"}, "usage: plexa-shell stats"},
        {{"top", "--ticks-fd", "1000"}, "--ticks-fd 1000 is not an open file descriptor"},
        {{"top", "--members", "-1"}, "usage: plexa-shell top"},
    };
    for (const auto& [arguments, text] : cases) {
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        auto run = runShell(onSamples(arguments));
        EXPECT_EQ(run.exitCode, 2) << run.describe();
        EXPECT_THAT(run.err, HasSubstr(text));
    }
}

// A pipe whose read end a child inherits, with `ticks` bytes waiting in it: each is one refresh
// of `top --ticks-fd`.
struct TickPipe {
    int fds[2] = {-1, -1};
    // The bytes are written before any reader exists. That works for a few ticks, but a count
    // beyond the pipe's capacity would block here.
    explicit TickPipe(int ticks) {
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        // Only the write end closes on exec. The read end keeps its number in the child, so
        // readEnd() can be passed on the command line.
        fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        for (int i = 0; i < ticks; ++i)
            EXPECT_EQ(write(fds[1], "t", 1), 1);
    }
    // Both ends stay open until the run has returned. With the write end still open here, the
    // child finds the pipe empty after the last tick, not at end of file.
    ~TickPipe() {
        close(fds[0]);
        close(fds[1]);
    }
    std::string readEnd() const { return std::to_string(fds[0]); }
};

TEST(PlexaShellTop, OnATerminalRefreshesOnTheTestsTicksAndQuitsOnQOrCtrlC) {
    const fs::path home =
        fs::path(testing::TempDir()) / ("plexa-shell-home-top-" + std::to_string(getpid()));
    fs::create_directories(home);
    for (const char* quit : {"q", "\x03"}) {
        SCOPED_TRACE(quit[0] == 'q' ? "q" : "Ctrl-C");
        TickPipe ticks(2);  // the first frame, then one per tick: three in all
        // The first stage makes one call and starts top, then waits for the third frame. The
        // second leaves top, and the third ends the shell from its prompt.
        auto run = runShellOnTerminalInStages(
            onSamples({}),
            {{"get ContactService/contactCount\ntop --ticks-fd " + ticks.readEnd() + "\n",
              "refresh 3, q quits"},
             {quit, ""},
             {"quit\n", ""}},
            home.string());
        EXPECT_FALSE(run.hung) << run.describe();
        EXPECT_EQ(run.exitCode, 0) << run.describe();
        // Each frame starts by clearing the screen with this four-byte sequence, so the last one
        // marks the final frame and last + 4 skips past it.
        const auto last = run.out.rfind("\x1b[2J");
        ASSERT_NE(last, std::string::npos) << run.describe();
        const std::string frame = run.out.substr(last + 4);
        // The terminal turns each newline into "\r\n", unlike the piped output in the stats tests.
        EXPECT_THAT(frame, HasSubstr("services dispatcher\r\n"));
        EXPECT_THAT(frame, HasSubstr("background pool\r\n"));
        EXPECT_THAT(frame, testing::ContainsRegex("ContactService/contactCount +1 call,"));
        EXPECT_THAT(run.out, Not(HasSubstr("refresh 4")));  // no clock but the test's ticks
        EXPECT_THAT(frame, HasSubstr("plexa> "));           // back at the prompt after top
        EXPECT_THAT(run.out, Not(HasSubstr("error:")));
        // If the variable names a file, the final frame of the "q" round is saved there. The cut
        // falls just after the last newline before the prompt, so the prompt's own line is left
        // out.
        if (const char* capture = std::getenv("PLEXA_TOP_CAPTURE"); capture && quit[0] == 'q')
            std::ofstream(capture) << frame.substr(0, frame.rfind('\n', frame.find("plexa> ")) + 1);
    }
    fs::remove_all(home);
}

// The one real-time case: the default refresh, once a second. The second frame's "longest task
// since the last look" covers the second between the frames, when nothing but top pumps: the
// simulation's changes ran there only if top kept the services queue going.
TEST(PlexaShellTop, RefreshesEverySecondAndKeepsPumpingTheServicesQueue) {
    const fs::path home =
        fs::path(testing::TempDir()) / ("plexa-shell-home-top-pump-" + std::to_string(getpid()));
    fs::create_directories(home);
    // The simulation is started before top and stopped only after it, so its changes keep arriving
    // while top has the terminal.
    auto run = runShellOnTerminalInStages(
        onSamples({}),
        {{"set PresenceService/simulationPeriod int:5\nset PresenceService/simulationSteps "
          "long:0\nfeature start 41\ntop\n",
          "refresh 2, q quits"},
         {"q", ""},
         {"feature stop 41\nquit\n", ""}},
        home.string());
    EXPECT_FALSE(run.hung) << run.describe();
    EXPECT_EQ(run.exitCode, 0) << run.describe();
    const auto second = run.out.find("refresh 2, q quits");
    ASSERT_NE(second, std::string::npos) << run.describe();
    // Takes the text from the second frame's heading up to its member list. The first frame lies
    // before this range, so a match there cannot satisfy the check below.
    const std::string frame =
        run.out.substr(second, run.out.find("busiest members", second) - second);
    EXPECT_THAT(run.out, Not(HasSubstr("error:")));
    EXPECT_THAT(frame, HasSubstr("longest since last look: PresenceSimulation::applyRemoteChange"))
        << run.describe();
    fs::remove_all(home);
}

TEST(PlexaShellTop, JsonGivesEachFrameAsSectionsAndEndOfInputQuits) {
    // The input is empty, so top meets its end at once and leaves after the first frame.
    auto run = runShell(onSamples({"--json", "top"}), "");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    auto lines = run.jsonLines();
    // One frame is four lines, one for each section, and all of them carry the same refresh
    // number.
    ASSERT_EQ(lines.size(), 4u) << run.describe();
    for (const auto& line : lines) {
        EXPECT_EQ(line["command"], "top");
        EXPECT_EQ(line["refresh"], 1);
    }
    EXPECT_EQ(lines.front()["section"], "dispatcher");
}

}  // namespace
}  // namespace shelltest
