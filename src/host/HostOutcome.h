// The outcome of a host's call into the framework: a value, or a kind and a message.
#pragma once

#include <string>
#include <utility>

#include "host/HostOutcomeKind.h"

namespace PlexaUnified {

// What a HostSession operation produced: on success the value (kind Success, empty message); on
// failure a default value, the kind and a message for people (the interpreter's fixed text
// unchanged, or the description of a plug-in's exception). Hosts branch on `kind`, never on the
// message.
//
// A plain value; copies may be read from any thread.
template <class T>
struct HostOutcome {
    HostOutcomeKind kind = HostOutcomeKind::Success;
    T value{};
    std::string message;

    [[nodiscard]] bool ok() const noexcept { return kind == HostOutcomeKind::Success; }

    static HostOutcome success(T value) {
        return HostOutcome{HostOutcomeKind::Success, std::move(value), {}};
    }
    static HostOutcome failure(HostOutcomeKind kind, std::string message) {
        return HostOutcome{kind, T{}, std::move(message)};
    }
};

}  // namespace PlexaUnified
