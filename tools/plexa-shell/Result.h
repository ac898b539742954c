// The outcome of a shell operation: a value, or the failure that stopped it.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ExitCode.h"
#include "LogCollector.h"
#include "host/HostOutcomeKind.h"

namespace PlexaShell {

// Why an operation failed: its exit code, the message, the framework's log entries that
// explain it and notes of the shell's own diagnosis.
struct Failure {
    ExitCode code = kFailed;
    std::string message;
    std::vector<LogCollector::Entry> log;
    std::vector<std::string> notes;
    // The command a usage error belongs to, when the failure is found before a command runs.
    std::string command;
    // What the framework said of a failed call (Success for the shell's own failures).
    PlexaUnified::HostOutcomeKind kind = PlexaUnified::HostOutcomeKind::Success;

    // Bad input or usage (exit code 2).
    static Failure badInput(std::string message, std::vector<std::string> notes = {}) {
        return {kBadInput, std::move(message), {}, std::move(notes), {}, {}};
    }
    // The framework refused or failed (exit code 1).
    static Failure failed(std::string message, std::vector<LogCollector::Entry> log = {},
                          std::vector<std::string> notes = {}) {
        return {kFailed, std::move(message), std::move(log), std::move(notes), {}, {}};
    }
};

// A value of type T or a Failure.
//
//   Result<int> parse(const std::string& text);
//   auto id = parse(text);
//   if (!id) return id.failure();
//   use(*id);
template <typename T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    // Only when !ok().
    Failure& failure() { return std::get<1>(state_); }

private:
    std::variant<T, Failure> state_;
};

// The outcome of an operation that has no value: success, or a Failure.
struct Done {};
using Outcome = Result<Done>;

inline Outcome done() {
    return Done{};
}

}  // namespace PlexaShell
