// Test helper: the one limit for every bounded wait of the test suites.
#pragma once

#include <chrono>

namespace plexatest {

// Generous limit for anything that should happen promptly (a task running, a thread starting, a
// child process exiting). Reaching it means the code under test hangs: the wait gives up and the
// test fails instead of blocking the suite. Sanitizer builds run well inside it.
inline constexpr std::chrono::seconds kHangGuard{30};

}  // namespace plexatest
