// Tests of the plexalogger library: levels, sinks, configuration and output.
#include "plexalogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "LogCapture.h"

namespace {

// Restores a logger's level when the test ends.
class LevelGuard {
public:
    // name_ is declared before level_ and so is initialised first. The level is looked up through
    // name_ because the parameter has already been moved from.
    explicit LevelGuard(std::string name)
        : name_(std::move(name)), level_(plexalogger::getLevel(name_)) {}
    ~LevelGuard() { plexalogger::setLevel(name_, level_); }

private:
    std::string name_;
    PlexaLogLevel level_;
};

TEST(PlexaLogger, SameNameGivesSameHandle) {
    PlexaLogger* a = PlexaLogger_getLogger("logger-test-handle");
    ASSERT_NE(a, nullptr);
    // Handles are compared by address: a second lookup of a name must return the first pointer, so
    // callers can fetch it once and keep it.
    EXPECT_EQ(a, PlexaLogger_getLogger("logger-test-handle"));
    EXPECT_NE(a, PlexaLogger_getLogger("logger-test-other"));
}

TEST(PlexaLogger, DefaultLevelIsInformation) {
    PlexaLogger* logger = PlexaLogger_getLogger("logger-test-default");
    // This holds only while the default level is untouched. PLEXA_LOG in the environment, or an
    // earlier configure() in this process that left another default, would change the result.
    EXPECT_EQ(plexalogger::getLevel("logger-test-default"), PLEXA_LOG_LEVEL_INFO);
    EXPECT_EQ(PlexaLog_isDebugEnabled(logger), 0);
    EXPECT_EQ(PlexaLog_isTraceEnabled(logger), 0);

    plexatest::LogCapture capture;
    // The loop counts from OFF up to TRACE, so a higher number means more detail. At the
    // information level messages 1 to 4 come through, while debug and trace are held back.
    for (int level = PLEXA_LOG_LEVEL_OFF; level <= PLEXA_LOG_LEVEL_TRACE; ++level)
        PlexaLog(logger, static_cast<PlexaLogLevel>(level), "f", 1, "fn",
                 "level " + std::to_string(level));
    EXPECT_EQ(capture.messages("logger-test-default"),
              (std::vector<std::string>{"level 1", "level 2", "level 3", "level 4"}));
}

TEST(PlexaLogger, SinkReceivesEveryFieldOfTheEntry) {
    PlexaLogger* logger = PlexaLogger_getLogger("logger-test-fields");
    plexatest::LogCapture capture;
    PlexaLog(logger, PLEXA_LOG_LEVEL_WARNING, "src/framework/LibraryLoader", 42,
             "PlexaUnified::LibraryLoader::LoadLib", "Completed Loading Services Library x");
    // Asking by logger name keeps entries of other loggers out of the count.
    auto entries = capture.entries("logger-test-fields");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].logger, "logger-test-fields");
    EXPECT_EQ(entries[0].level, PLEXA_LOG_LEVEL_WARNING);
    EXPECT_EQ(entries[0].file, "src/framework/LibraryLoader");
    EXPECT_EQ(entries[0].line, 42);
    EXPECT_EQ(entries[0].function, "PlexaUnified::LibraryLoader::LoadLib");
    EXPECT_EQ(entries[0].message, "Completed Loading Services Library x");
}

TEST(PlexaLogger, LevelSetAtRunTimeTakesEffectAtOnce) {
    LevelGuard guard("logger-test-runtime");
    PlexaLogger* logger = PlexaLogger_getLogger("logger-test-runtime");
    plexatest::LogCapture capture;

    // The handle was fetched before this call and still sees the new level, so a level is not
    // fixed when the logger is looked up.
    plexalogger::setLevel("logger-test-runtime", PLEXA_LOG_LEVEL_DEBUG);
    EXPECT_NE(PlexaLog_isDebugEnabled(logger), 0);
    EXPECT_EQ(PlexaLog_isTraceEnabled(logger), 0);
    PlexaLog(logger, PLEXA_LOG_LEVEL_DEBUG, "f", 1, "fn", "debug on");

    // At the error level the warning below is dropped and the error passes, so the limit includes
    // the level it names.
    plexalogger::setLevel("logger-test-runtime", PLEXA_LOG_LEVEL_ERROR);
    EXPECT_EQ(PlexaLog_isDebugEnabled(logger), 0);
    PlexaLog(logger, PLEXA_LOG_LEVEL_WARNING, "f", 1, "fn", "warning off");
    PlexaLog(logger, PLEXA_LOG_LEVEL_ERROR, "f", 1, "fn", "error on");

    plexalogger::setLevel("logger-test-runtime", PLEXA_LOG_LEVEL_TRACE);
    EXPECT_NE(PlexaLog_isTraceEnabled(logger), 0);
    EXPECT_EQ(capture.messages("logger-test-runtime"),
              (std::vector<std::string>{"debug on", "error on"}));
}

TEST(PlexaLogger, LevelOfALoggerNotYetCreatedApplies) {
    LevelGuard guard("logger-test-future");
    // No handle for this name has been requested yet. The level has to be remembered by name and
    // picked up when the logger is first fetched.
    plexalogger::setLevel("logger-test-future", PLEXA_LOG_LEVEL_TRACE);
    EXPECT_NE(PlexaLog_isTraceEnabled(PlexaLogger_getLogger("logger-test-future")), 0);
}

TEST(PlexaLogger, ConfigureAppliesASpecAndRejectsABadOne) {
    LevelGuard a("logger-test-cfg-a");
    LevelGuard b("logger-test-cfg-b");
    PlexaLogger* loggerA = PlexaLogger_getLogger("logger-test-cfg-a");

    // A bare level sets the default and name=level sets one logger. Blanks after the comma and
    // upper case are accepted. Logger b is not named, so it follows the default, warning.
    ASSERT_TRUE(plexalogger::configure("warning, logger-test-cfg-a=TRACE"));
    EXPECT_EQ(plexalogger::getLevel("logger-test-cfg-a"), PLEXA_LOG_LEVEL_TRACE);
    EXPECT_EQ(plexalogger::getLevel("logger-test-cfg-b"), PLEXA_LOG_LEVEL_WARNING);
    EXPECT_NE(PlexaLog_isTraceEnabled(loggerA), 0);

    // The bad specs are an unknown level, a missing level, a missing name, and a valid part
    // followed by an invalid one.
    for (const char* bad : {"loud", "x=", "=debug", "info,x=verbose"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(plexalogger::configure(bad));
        // A rejected spec must change nothing, even where its first part is valid: "info" alone
        // would bring this logger down to information, as shown below, yet "info,x=verbose" leaves
        // it at trace.
        EXPECT_EQ(plexalogger::getLevel("logger-test-cfg-a"), PLEXA_LOG_LEVEL_TRACE);
    }
    // An accepted spec replaces the previous one, so the separate trace setting of logger a is
    // gone. It also puts the default back to information for the tests that follow.
    ASSERT_TRUE(plexalogger::configure("info"));
    EXPECT_EQ(plexalogger::getLevel("logger-test-cfg-a"), PLEXA_LOG_LEVEL_INFO);
    EXPECT_EQ(PlexaLog_isTraceEnabled(loggerA), 0);
}

TEST(PlexaLogger, ThrowingSinkNeitherEscapesNorStarvesOtherSinks) {
    PlexaLogger* logger = PlexaLogger_getLogger("logger-test-throw");
    const auto throwing = plexalogger::addSink(
        [](const plexalogger::LogEntry&) { throw std::runtime_error("sink"); });
    // An int is not a std::exception, so a handler for that type alone would let this one through.
    const auto throwingInt = plexalogger::addSink([](const plexalogger::LogEntry&) { throw 7; });
    // The capture is created after both throwing sinks and must still receive the message.
    plexatest::LogCapture capture;
    EXPECT_NO_THROW(PlexaLog(logger, PLEXA_LOG_LEVEL_ERROR, "f", 1, "fn", "still recorded"));
    // Sinks are shared by the whole process; left in place, these two would keep throwing during
    // later tests.
    plexalogger::removeSink(throwing);
    plexalogger::removeSink(throwingInt);
    EXPECT_EQ(capture.count("still recorded"), 1u);
}

TEST(PlexaLogger, NullArgumentsAreTolerated) {
    plexatest::LogCapture capture;
    // Without a logger the entry is dropped, as the count of 0 at the end confirms.
    EXPECT_NO_THROW(PlexaLog(nullptr, PLEXA_LOG_LEVEL_ERROR, "f", 1, "fn", "no logger"));
    EXPECT_EQ(PlexaLog_isDebugEnabled(nullptr), 0);
    PlexaLogger* logger = PlexaLogger_getLogger("logger-test-null");
    // A null file or function reaches the sinks as an empty string, and the message is still
    // delivered.
    EXPECT_NO_THROW(PlexaLog(logger, PLEXA_LOG_LEVEL_ERROR, nullptr, 0, nullptr, "no file"));
    auto entries = capture.entries("logger-test-null");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].file, "");
    EXPECT_EQ(entries[0].function, "");
    EXPECT_EQ(capture.count("no logger"), 0u);
}

TEST(PlexaLogger, RemovedSinkIsNotCalledAgain) {
    PlexaLogger* logger = PlexaLogger_getLogger("logger-test-remove");
    std::atomic<int> calls{0};
    // The sink refers to a local counter, so it has to be removed before the test returns.
    const auto id = plexalogger::addSink([&](const plexalogger::LogEntry&) { ++calls; });
    PlexaLog(logger, PLEXA_LOG_LEVEL_INFO, "f", 1, "fn", "one");
    plexalogger::removeSink(id);
    PlexaLog(logger, PLEXA_LOG_LEVEL_INFO, "f", 1, "fn", "two");
    EXPECT_EQ(calls.load(), 1);
    plexalogger::removeSink(id);  // a second removal is harmless
}

TEST(PlexaLogger, SinkMayLogAndRemoveItself) {
    PlexaLogger* logger = PlexaLogger_getLogger("logger-test-reentrant");
    plexatest::LogCapture capture;
    plexalogger::SinkId self = 0;
    std::atomic<int> calls{0};
    // The sink reads self by reference when it runs. The id is assigned once addSink returns, and
    // the first "outer" is logged only after that.
    self = plexalogger::addSink([&](const plexalogger::LogEntry& entry) {
        // The inner message comes back to this same sink. Without this check it would log again
        // for each message it receives and never stop.
        if (entry.message != "outer")
            return;
        ++calls;
        PlexaLog(logger, PLEXA_LOG_LEVEL_INFO, "f", 2, "fn", "inner");
        // Removal from inside the sink's own call must not wait for that call to end, or the
        // thread would wait for itself.
        plexalogger::removeSink(self);
    });
    PlexaLog(logger, PLEXA_LOG_LEVEL_INFO, "f", 1, "fn", "outer");
    PlexaLog(logger, PLEXA_LOG_LEVEL_INFO, "f", 1, "fn", "outer");
    // The second "outer" finds the sink gone, so both counts stay at 1.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(capture.count("inner"), 1u);
}

// removeSink must wait for a call in progress on another thread.
TEST(PlexaLogger, RemoveSinkWaitsForACallInProgress) {
    PlexaLogger* logger = PlexaLogger_getLogger("logger-test-inflight");
    std::promise<void> entered;
    std::promise<void> release;
    auto releaseFuture = release.get_future().share();
    std::atomic<bool> finished{false};
    // Only "block" is acted on, because setting the entered promise a second time would throw.
    const auto id = plexalogger::addSink([&](const plexalogger::LogEntry& entry) {
        if (entry.message != "block")
            return;
        entered.set_value();
        // The limit keeps the sink from blocking its thread for ever if release is never set.
        releaseFuture.wait_for(std::chrono::seconds(30));
        // This is the last thing the sink does, so whoever reads true knows the call had reached
        // its end.
        finished = true;
    });
    std::thread writer([&] { PlexaLog(logger, PLEXA_LOG_LEVEL_INFO, "f", 1, "fn", "block"); });
    // Removal may start only when the sink is known to be running. Otherwise removeSink could get
    // there first and find no call to wait for.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The async policy gives the removal a thread of its own. A deferred task would not run yet,
    // and wait_for would report deferred instead of timeout.
    auto removal = std::async(std::launch::async, [&] {
        plexalogger::removeSink(id);
        return finished.load();
    });
    // The removal cannot complete while the sink runs.
    EXPECT_EQ(removal.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    release.set_value();
    ASSERT_EQ(removal.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // This is the value of finished read right after removeSink returned: true means that it
    // waited for the sink to end.
    EXPECT_TRUE(removal.get());
    writer.join();
}

TEST(PlexaLogger, ConcurrentLoggingAndSinkChurnIsSafe) {
    PlexaLogger* logger = PlexaLogger_getLogger("logger-test-churn");
    plexatest::LogCapture capture;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads are already
        // running.
        writers.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
                PlexaLog(logger, PLEXA_LOG_LEVEL_INFO, "f", i, "fn", "w" + std::to_string(t));
        });
    }
    // Adds and removes an empty sink without pause, so the set of sinks keeps changing while the
    // writers log.
    std::thread churn([&] {
        while (!stop)
            plexalogger::removeSink(plexalogger::addSink([](const plexalogger::LogEntry&) {}));
    });
    // Spares the console most of the 8000 lines. The writers are already running, so the switch is
    // also made while logging goes on.
    plexalogger::setConsoleOutput(false);
    for (auto& w : writers)
        w.join();
    // Stopping only after the writers have joined keeps the sink changes going for as long as
    // messages are written.
    stop = true;
    churn.join();
    plexalogger::setConsoleOutput(true);
    // Four writers with 2000 messages each make 8000; a lower count would mean that entries were
    // lost during the sink changes.
    EXPECT_EQ(capture.entries("logger-test-churn").size(), 8000u);
}

// PLEXA_LOG and PLEXA_LOG_FILE are read once, at first use, so they are tested in a fresh process.
TEST(PlexaLoggerDeathTest, EnvironmentSetsLevelsAndOutputFile) {
    // The threadsafe style starts the test program again for the child, so the library there reads
    // the environment afresh. A plain fork would inherit the state this process has already set
    // up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death-test child runs this body again after the library has read its environment,
    // so it must reuse the parent's file name rather than make one from its own pid.
    const char* inherited = std::getenv("PLEXA_LOG_FILE");
    const std::string path =
        inherited ? std::string(inherited)
                  : ::testing::TempDir() + "plexalogger-env-" + std::to_string(::getpid()) + ".log";
    // Only the parent clears an old file. In the child the library may already have it open, and
    // deleting it would leave the log out of reach under its name.
    if (!inherited)
        std::remove(path.c_str());
    ::setenv("PLEXA_LOG", "error,env-test-verbose=trace", 1);
    ::setenv("PLEXA_LOG_FILE", path.c_str(), 1);
    // The child inherits both variables and exits with 0 only if every check holds. The quiet
    // logger follows the default, error, so its warning must be missing from the file. The trace
    // entry must show its logger, level, "src/x/Verbose:17", function and kernel thread id. The
    // file is read while the process still runs, so an entry must be written out by the time
    // PlexaLog returns.
    EXPECT_EXIT(
        {
            PlexaLogger* quiet = PlexaLogger_getLogger("env-test-quiet");
            PlexaLogger* verbose = PlexaLogger_getLogger("env-test-verbose");
            bool ok = PlexaLog_isTraceEnabled(verbose) && !PlexaLog_isDebugEnabled(quiet);
            PlexaLog(quiet, PLEXA_LOG_LEVEL_WARNING, "src/x/Quiet", 3, "ns::Quiet::f",
                     "not recorded");
            PlexaLog(verbose, PLEXA_LOG_LEVEL_TRACE, "src/x/Verbose", 17, "ns::Verbose::g",
                     "recorded");
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            const std::string content = text.str();
            ok = ok && content.find("not recorded") == std::string::npos &&
                 content.find("[env-test-verbose]") != std::string::npos &&
                 content.find("trace") != std::string::npos &&
                 content.find("src/x/Verbose:17") != std::string::npos &&
                 content.find("ns::Verbose::g") != std::string::npos &&
                 content.find("recorded") != std::string::npos &&
                 content.find(std::to_string(::gettid())) != std::string::npos;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("PLEXA_LOG");
    ::unsetenv("PLEXA_LOG_FILE");
    // The child has ended by now, so nothing writes to the file any more.
    std::remove(path.c_str());
}

}  // namespace
