/// @file
/// BusBridgeOptions: how a BusBridge connects and what it allows.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>

namespace PlexaUnified::Bus {

/// How a BusBridge connects and what it allows; the defaults serve the session bus as
/// org.plexa.Unified.
struct BusBridgeOptions {
    /// "session" (the default), "system", or a D-Bus address ("unix:path=/run/x").
    std::string bus = "session";
    /// The well-known name to own.
    std::string name = "org.plexa.Unified";
    /// Secure strings leave the process in clear only when true; otherwise as "********".
    bool revealSecrets = false;
    /// Uids whose calls are served besides the server's own effective uid.
    std::set<uid_t> allowedUids;
    /// Calls received and not yet answered beyond which new calls are refused (LimitsExceeded).
    std::size_t maxPendingCalls = 1024;
    /// Bytes the arguments of the calls received and not yet answered may take in memory at
    /// most, beside the call limit; a call that would pass it is refused (LimitsExceeded).
    std::size_t maxPendingBytes = 256u << 20;
    /// Objects handed out most recently that the bridge keeps alive, so that a path just
    /// answered stays valid even when nothing else holds the object.
    std::size_t recentObjects = 64;
    /// Exported object paths at most. A living object keeps its path; an answer that would need
    /// more paths than are free is refused (LimitsExceeded) instead.
    std::size_t maxObjects = 4096;
    /// Records task, call and load events (plexa::TraceRecorder) from the start and writes them
    /// to this file on WriteTrace, on BusBridge::writeTrace and when the bridge stops; empty (the
    /// default): tracing stays off. The file must be writable at construction.
    std::string traceFile;
    /// Runs a StallMonitor, so that StallDetected is emitted while nobody enqueues; off by
    /// default (stalls are then found by the enqueues that follow them).
    bool stallMonitor = false;
    /// Called on the bus thread when the connection fails or closes; the host should stop.
    std::function<void(const std::string& reason)> onClosed;
};

}  // namespace PlexaUnified::Bus
