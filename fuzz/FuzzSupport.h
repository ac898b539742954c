// Helpers shared by the fuzz targets: quiet logging and a fault that stops the run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plexalogger.h"

namespace plexafuzz {

// Turns the logger's console output off and keeps only errors, so that a run spends its time
// in the code under test.
inline void quietLogging() {
    plexalogger::setConsoleOutput(false);
    plexalogger::configure("error");
}

// Reports a broken promise and aborts, which libFuzzer records as a crash with its input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool condition, const char* what) {
    if (!condition)
        fail(what);
}

// Splits the input at line feeds; the last piece may be empty.
inline std::vector<std::string> lines(const unsigned char* data, size_t size) {
    std::vector<std::string> result(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            result.emplace_back();
        else
            result.back().push_back(static_cast<char>(data[i]));
    }
    return result;
}

}  // namespace plexafuzz
