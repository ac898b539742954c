// Tests of plexa::setThreadName.
#include "foundation/ThreadName.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Checks what getThreadName() reports after setThreadName(), using a new thread for each name so
// that the test runner's own thread is not renamed; join() makes `seen` readable here.
std::string nameOnNewThread(const std::string& name) {
    std::string seen;
    std::thread t([&] {
        plexa::setThreadName(name);
        seen = plexa::getThreadName();
    });
    t.join();
    return seen;
}

TEST(ThreadName, NamesTheCallingThread) {
    struct Case {
        std::string given;
        std::string kept;
    };
    // At most 15 bytes are kept. In the last case 14 letters and the first byte of the two-byte C3
    // BC would make 15, so the cut moves back to 14.
    const std::vector<Case> cases = {
        {"CommonTaskDisp", "CommonTaskDisp"},
        {"", "PoolThread"},
        {"exactly15chars_", "exactly15chars_"},
        {"CommonTaskDisp-worker-3", "CommonTaskDisp-"},
        {"abcdefghijklmn\xC3\xBC-more", "abcdefghijklmn"},  // no cut inside a UTF-8 character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(nameOnNewThread(c.given), c.kept);
    }
}

}  // namespace
