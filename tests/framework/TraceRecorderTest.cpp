// Tests of the trace recorder: off means off, the ring's bound, the Chrome trace-event file the
// dispatcher's tasks produce, and names that are not valid JSON text as they stand.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <sstream>
#include <string>

#include "ManualClock.h"
#include "foundation/TraceRecorder.h"
#include "framework/ServicesDispatcher.h"

using namespace std::chrono_literals;
using plexa::TraceRecorder;

namespace {

nlohmann::json written() {
    std::ostringstream out;
    EXPECT_TRUE(TraceRecorder::writeChromeJson(out));
    return nlohmann::json::parse(out.str());  // throws, failing the test, on invalid JSON
}

class TraceRecorderTest : public ::testing::Test {
protected:
    // The recorder's state is static and outlives each test. Stopping it here also covers a test
    // that a failed ASSERT ended early.
    void TearDown() override { TraceRecorder::stop(); }
};

TEST_F(TraceRecorderTest, OffRecordsNothing) {
    // Starting first gives the recorder a ring, so the empty result comes from the stop and not
    // from a recorder that was never set up. The file written is still valid JSON, with an empty
    // event list.
    TraceRecorder::start(8);
    TraceRecorder::stop();
    TraceRecorder::record(TraceRecorder::Category::Call, "ignored", 1000, 10);
    EXPECT_EQ(TraceRecorder::size(), 0u);
    EXPECT_TRUE(written()["traceEvents"].empty());
}

TEST_F(TraceRecorderTest, DispatcherTasksBecomeCompleteEvents) {
    plexatest::ManualClock clock;
    PlexaUnified::ServicesDispatcher dispatcher;
    TraceRecorder::start(16);
    // The task moves the clock itself, so its duration is exactly 1500 us, and dur is expected in
    // microseconds as 1500.0.
    dispatcher.enqueue([&clock] { clock.advance(1500us); }, "refresh contacts");
    dispatcher.enqueue([] {}, "quick");
    dispatcher.pumpAll();

    const nlohmann::json trace = written();
    const auto& events = trace["traceEvents"];
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "refresh contacts");
    EXPECT_EQ(events[0]["cat"], "task");
    EXPECT_EQ(events[0]["ph"], "X");
    EXPECT_DOUBLE_EQ(events[0]["dur"].get<double>(), 1500.0);
    EXPECT_EQ(events[1]["name"], "quick");
    // The second task starts only after the first has ended, so its start lies at least the first
    // one's duration later.
    EXPECT_GE(events[1]["ts"].get<double>(), events[0]["ts"].get<double>() + 1500.0);
    EXPECT_TRUE(events[0]["tid"].is_number());
}

TEST_F(TraceRecorderTest, TheRingKeepsTheNewestEvents) {
    // Ten events go into four places: e0 to e5 are overwritten and counted as dropped, and e6 to
    // e9 are written out oldest first.
    TraceRecorder::start(4);
    for (int i = 0; i < 10; ++i)
        TraceRecorder::record(TraceRecorder::Category::Load, "e" + std::to_string(i), i * 1000, 1);
    EXPECT_EQ(TraceRecorder::size(), 4u);
    EXPECT_EQ(TraceRecorder::dropped(), 6u);
    // Taken by value because written() returns a temporary; a reference into it would dangle after
    // this statement.
    const auto events = written()["traceEvents"];
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["name"], "e6");
    EXPECT_EQ(events[3]["name"], "e9");
    EXPECT_EQ(events[3]["cat"], "load");
}

TEST_F(TraceRecorderTest, NamesAreEscapedCutAndMadeValidUtf8) {
    struct Case {
        std::string name;
        // The name after parsing, when JSON escapes are undone again. Quotes, tabs and newlines
        // must therefore come back unchanged.
        std::string expected;
    };
    // Valid two-byte UTF-8 passes through. The byte ff can never occur in UTF-8, and a final c3
    // lacks its second byte; each becomes the replacement character U+FFFD, bytes ef bf bd. The
    // last row is cut to kMaxNameBytes.
    const Case cases[] = {
        {"quote \" and \\ back", "quote \" and \\ back"},
        {"tab\tnew\nline", "tab\tnew\nline"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"bad \xff byte", "bad \xef\xbf\xbd byte"},
        {"cut \xc3", "cut \xef\xbf\xbd"},
        {std::string(100, 'x'), std::string(TraceRecorder::kMaxNameBytes, 'x')},
    };
    TraceRecorder::start(16);
    for (const Case& c : cases)
        TraceRecorder::record(TraceRecorder::Category::Call, c.name, 1, 1);
    const auto events = written()["traceEvents"];
    ASSERT_EQ(events.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i]["name"].get<std::string>(), cases[i].expected);
    }
}

}  // namespace
