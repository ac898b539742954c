/// @file
/// The outcome of a host's call into the framework: a value, or a kind and a message.
#pragma once

#include <string>
#include <utility>

#include "host/HostOutcomeKind.h"

namespace PlexaUnified {

/// What a HostSession operation produced: on success the value (kind Success, empty message); on
/// failure a default value, the kind and a message for people (the interpreter's fixed text
/// unchanged, or the description of a plug-in's exception). Hosts branch on `kind`, never on the
/// message.
///
/// A plain value; copies may be read from any thread.
template <class T>
struct HostOutcome {
    /// Success, or what went wrong: the field hosts branch on.
    HostOutcomeKind kind = HostOutcomeKind::Success;
    /// The value produced on success; a default-made T on failure.
    T value{};
    /// Empty on success; on failure the text for people, never to branch on.
    std::string message;

    /// Whether `kind` is Success.
    [[nodiscard]] bool ok() const noexcept { return kind == HostOutcomeKind::Success; }

    /// The outcome Success with `value` and an empty message.
    static HostOutcome success(T value) {
        return HostOutcome{HostOutcomeKind::Success, std::move(value), {}};
    }
    /// The outcome `kind` with `message` and a default-made value.
    static HostOutcome failure(HostOutcomeKind kind, std::string message) {
        return HostOutcome{kind, T{}, std::move(message)};
    }
};

}  // namespace PlexaUnified
