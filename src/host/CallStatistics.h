/// @file
/// CallStatistics: calls, failures and latency per (service or interface, member), recorded
/// without a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Export.h"
#include "foundation/LatencyHistogram.h"
#include "host/HostOutcomeKind.h"

namespace PlexaUnified {

/// Counts the calls a host runs, per key of a scope (a service name or an interface name) and a
/// member, with their failures by HostOutcomeKind and a plexa::LatencyHistogram of their
/// durations. Hosts record every call they run; readers take a snapshot, busiest first.
///
/// ```
///  CallStatistics statistics;                                   // 256 keys at most
///  statistics.record("org.plexa.Unified.ContactService", "find", outcome.kind, elapsedNanos);
///  for (const auto& member : statistics.snapshot(10).members) show(member);
/// ```
///
/// Bound: the table holds at most `capacity` keys, made once at construction (about 640 bytes each,
/// so the default of 256 keys takes about 160 KiB); a scope or member longer than kMaxNameBytes
/// is cut. Once every key is taken, calls of new keys are counted only in `unrecordedCalls`, so
/// a client that invents member names cannot grow the table or push out the keys already there.
///
/// Cost: record() hashes the two names, finds the key in a few probes and does a few relaxed
/// atomic additions; it takes no lock and never allocates (the interpreter takes no lock, and
/// neither may the host's recording around it). The first call of a new key claims its slot with
/// one compare-and-swap; a concurrent record() of the same new key waits for that claim, which
/// copies two short names, to finish.
///
/// Thread-safety: thread-safe; record() and snapshot() may be called from any thread. A snapshot
/// may see a call in `calls` and not yet in its failures or histogram.
class PLEXA_EXPORT CallStatistics {
public:
    /// The number of keys a table made without a capacity holds.
    static constexpr std::size_t kDefaultCapacity = 256;
    /// The longest scope or member name kept, in bytes; a longer one is cut to this length.
    static constexpr std::size_t kMaxNameBytes = 127;

    /// What one key counted.
    struct MemberFigures {
        /// The service or interface name of the key, cut to kMaxNameBytes.
        std::string scope;
        /// The member name of the key, cut to kMaxNameBytes.
        std::string member;
        /// Calls recorded.
        std::uint64_t calls = 0;
        /// Calls whose outcome was not Success.
        std::uint64_t failures = 0;
        /// The failures by kind, only the kinds that occurred, in the enumeration's order.
        std::vector<std::pair<HostOutcomeKind, std::uint64_t>> failuresByKind;
        /// Durations of every call of the key, failed ones included.
        plexa::LatencyHistogram::Figures latency;
    };
    /// A snapshot of the table: the keys asked for and the calls no key holds.
    struct Figures {
        /// Busiest first (most calls); equal counts by scope, then member.
        std::vector<MemberFigures> members;
        /// Calls not counted under their key because the table was full.
        std::uint64_t unrecordedCalls = 0;
    };

    /// A table of `capacity` keys at most (at least 1).
    explicit CallStatistics(std::size_t capacity = kDefaultCapacity);
    ~CallStatistics();
    CallStatistics(const CallStatistics&) = delete;
    CallStatistics& operator=(const CallStatistics&) = delete;

    /// Counts one call of `member` in `scope` that ended with `outcome` after `nanos`
    /// nanoseconds (negative counts as 0). Never throws, never blocks on a lock.
    void record(std::string_view scope, std::string_view member, HostOutcomeKind outcome,
                std::int64_t nanos) noexcept;

    /// The `limit` busiest keys and the unrecorded calls. Allocates; any thread.
    Figures snapshot(std::size_t limit = static_cast<std::size_t>(-1)) const;

    /// The most keys the table holds, as made at construction. Any thread.
    std::size_t capacity() const noexcept { return capacity_; }

private:
    struct Slot;

    Slot* find(std::string_view scope, std::string_view member) noexcept;

    std::size_t capacity_;
    std::unique_ptr<Slot[]> slots_;
    std::atomic<std::uint64_t> unrecorded_{0};
};

}  // namespace PlexaUnified
