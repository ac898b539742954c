// BusDiagnostics: org.plexa.Unified.Diagnostics on the bridge's root object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bus/BusValue.h"
#include "bus/internal/BusMessages.h"
#include "host/CallStatistics.h"

namespace PlexaUnified {
class ServicesDispatcher;
}

namespace PlexaUnified::Bus {

// What the framework and the bridge are doing, as read-only properties of typed values on
// /org/plexa/Unified, plus the WriteTrace method and the StallDetected signal (see StallSignal):
//
//   Dispatcher       (ixtbsxsxt)  the services dispatcher's DispatcherSnapshot, field by field
//   Pool             (uuut)       the background dispatcher's pool: threads, busy, queued, run
//   Libraries        a(ssstt)     each library: name, load state, load error, load and
//                                 injection time in microseconds
//   Members          a(sstta{st}tttt)  the busiest kMembersShown keys of the call statistics:
//                                 scope, member, calls, failures, failures by kind, mean, p50,
//                                 p99 and maximum latency in microseconds
//   UnrecordedCalls  t            calls the full statistics table did not count under a key
//   Tracing          b            whether the bridge was started with a trace file
//   StallMonitor     b            whether a stall monitor runs
//
// Every call the router answers is counted in `statistics()`; the router calls `record`.
// Reading Dispatcher (or GetAll) takes a dispatcher snapshot, which ends the "longest task
// since the previous snapshot" period for every reader. Without a dispatcher in the options (the
// router's tests), Dispatcher, Pool and Libraries read as zeros and empty lists and nothing of
// the framework is built.
//
// Thread-safety: dispatcher thread only, except `record`, `statistics` and `writeTraceFile`,
// which are thread-safe.
class BusDiagnostics {
public:
    static constexpr std::size_t kMembersShown = 32;

    struct Options {
        std::shared_ptr<ServicesDispatcher> dispatcher;  // may be empty (tests)
        std::string traceFile;                           // empty: tracing is off
        bool stallMonitor = false;
    };

    explicit BusDiagnostics(Options options);

    // The interface's introspection XML, one space deep like the bridge's other interfaces.
    static const std::string& introspectionXml();

    // Whether the interface has a property `name` (reads nothing).
    static bool hasProperty(const std::string& name);
    // a{sv}: every property.
    BusValue properties();
    // One property; nullopt when there is none of that name.
    std::optional<BusValue> property(const std::string& name);
    // Answers a call of the interface's methods on the root (WriteTrace).
    Outgoing method(const IncomingCall& call);

    // Counts one answered call and, while tracing, records it as a Call event named
    // "Interface.member" (never an argument).
    void record(std::string_view interface, std::string_view member, HostOutcomeKind outcome,
                std::int64_t startNanos, std::int64_t durationNanos) noexcept;
    CallStatistics& statistics() { return statistics_; }

    // Writes the trace to the file given at start-up (never another); false when tracing is
    // off or the file cannot be written. Serialised by a lock; any thread.
    bool writeTraceFile();
    const std::string& traceFile() const { return options_.traceFile; }

private:
    BusValue dispatcher();
    BusValue pool();
    BusValue libraries();
    BusValue members();

    Options options_;
    CallStatistics statistics_;
    std::mutex traceLock_;
};

}  // namespace PlexaUnified::Bus
