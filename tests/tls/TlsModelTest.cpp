// Tests that the framework's libraries can be dlopen'ed by a host at any time: none needs the
// loader's static-TLS reserve.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "HangGuard.h"
#include "TlsTestPaths.h"

namespace {

struct CommandRun {
    int exitCode = -1;  // -1 when the command did not exit normally
    std::string out;    // standard output and standard error
};

std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Runs `command` through the shell, killed after the hang guard.
CommandRun run(const std::string& command) {
    CommandRun result;
    const std::string line =
        "timeout " + std::to_string(plexatest::kHangGuard.count()) + " " + command + " 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (status != -1 && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

TEST(TlsModel, NoFrameworkLibraryIsMarkedStaticTls) {
    for (const char* library : tlstest::kFrameworkLibraries) {
        SCOPED_TRACE(library);
        const CommandRun dynamic = run(quoted(tlstest::kReadelf) + " -d " + quoted(library));
        ASSERT_EQ(dynamic.exitCode, 0) << dynamic.out;
        ASSERT_NE(dynamic.out.find("SONAME"), std::string::npos) << dynamic.out;
        EXPECT_EQ(dynamic.out.find("STATIC_TLS"), std::string::npos) << dynamic.out;
    }
}

// The host first uses the static-TLS reserve up with initial-exec libraries (the loader refuses
// at least one of them), then loads the framework and runs services-dispatcher tasks, queued on
// the pumping thread and on another, through it.
TEST(TlsModel, HostLoadsTheFrameworkAfterUsingUpTheStaticTlsReserve) {
    std::string command = quoted(tlstest::kHost) + " " + quoted(tlstest::kProbe);
    for (const char* filler : tlstest::kFillers)
        command += " " + quoted(filler);
    const CommandRun host = run(command);
    EXPECT_EQ(host.exitCode, 0) << host.out;
    EXPECT_NE(host.out.find("dispatcher tasks ran"), std::string::npos) << host.out;
}

}  // namespace
