// Where the shell's results and failures go: plain text, or one JSON object per result.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LogCollector.h"

namespace PlexaShell {

// In text mode results are written to the output stream as the commands compose them and
// failures to the error stream as "error: <message>" followed by the log entries that explain
// them. In JSON mode every result and every failure is one JSON object on one line of the
// output stream ({"command": ..., "ok": true|false, ...}); failures are also written to the
// error stream as text.
//
// Not thread-safe: used on the shell's thread only.
class Output {
public:
    Output(bool json, std::ostream& out, std::ostream& err);

    bool json() const { return json_; }
    // The stream for text results.
    std::ostream& text() { return out_; }

    // JSON mode: writes the object as one line, adding "ok": true unless it has "ok".
    void emit(nlohmann::json object);

    // Reports a failure of `command`: the message, the framework's log entries collected for
    // it, and further notes of the shell's own diagnosis.
    void failure(const std::string& command, const std::string& message,
                 const std::vector<LogCollector::Entry>& log = {},
                 const std::vector<std::string>& notes = {});

    // Text put before every failure message, e.g. "line 3: " while a script runs.
    void setFailurePrefix(std::string prefix) { prefix_ = std::move(prefix); }

private:
    bool json_;
    std::ostream& out_;
    std::ostream& err_;
    std::string prefix_;
};

}  // namespace PlexaShell
