// Where the shell's results and failures go: plain text, or JSON Lines (one object per line).
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Result.h"
#include "ValueRenderer.h"

namespace PlexaUnified {
class ReturnValue;
class UnifiedBusinessObject;
}  // namespace PlexaUnified

namespace PlexaShell {

// The one printer of the shell's commands. In text mode results are written to the output
// stream and failures to the error stream as "error: <message>" followed by the log entries and
// notes that explain them (a usage error's note is the command's usage line). In JSON mode the
// output stream holds JSON Lines only: every result and every failure is one object on one line
// ({"command": ..., "ok": true|false, ...}; a failure of a script line carries "line"), and
// failures are also written to the error stream as text.
//
// Not thread-safe: used on the shell's thread only.
class Printer {
public:
    Printer(bool json, bool revealSecrets, std::ostream& out, std::ostream& err);

    bool json() const { return json_; }
    // The stream for text results.
    std::ostream& text() { return out_; }
    // How values are shown (secure strings masked unless revealed).
    const ValueRenderer& values() const { return values_; }

    // JSON mode: writes the object as one line, adding "ok": true unless it has "ok".
    void emit(nlohmann::json object);

    // A successful result of `verb` (call, get, set) reached by `path`, with the business
    // objects it carries (remembered by the session); the text form, or one JSON object.
    void value(const std::string& verb, const std::string& path,
               const std::shared_ptr<PlexaUnified::ReturnValue>& value,
               const std::vector<std::shared_ptr<PlexaUnified::UnifiedBusinessObject>>& objects);

    // Reports a failure of `command`.
    void failure(const std::string& command, const Failure& failure);

    // A problem that does not fail the command: "warning: <message>" and its log entries and
    // notes on the error stream (in JSON mode the result object carries it).
    void warning(const Failure& failure);

    // Text or, in JSON mode, a {"command": "help", "text": ...} object.
    void help(const std::string& text);

    // The script line being run, put before every failure ("line 3: error: ...") and into its
    // JSON object; none outside scripts.
    void setLine(std::optional<int> line) { line_ = line; }

private:
    void writeText(const char* kind, const Failure& failure);

    bool json_;
    ValueRenderer values_;
    std::ostream& out_;
    std::ostream& err_;
    std::optional<int> line_;
};

}  // namespace PlexaShell
