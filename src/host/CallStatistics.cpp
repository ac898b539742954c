// CallStatistics: calls, failures and latency per (service or interface, member), recorded
// without a lock.
#include "host/CallStatistics.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace PlexaUnified {

namespace {

// Keeps per-key call counters in a fixed open-addressed table shared by all threads. A call's two
// names are cut, hashed and probed for from the hash's home slot, and the first call of a key
// claims an empty slot by moving its state from kEmpty through kClaiming to kReady. Slots are
// never given back, so a probe may stop at the first empty one. After that the counters are plain
// atomic additions, and a snapshot copies the ready slots out, sorts them and keeps the busiest.
constexpr std::size_t kKinds = static_cast<std::size_t>(HostOutcomeKind::CapacityExceeded) + 1;

enum SlotState : std::uint32_t { kEmpty = 0, kClaiming = 1, kReady = 2 };

// Names are cut before hashing, so the hash, the stored bytes and later comparisons all see the
// same text. Two names that share their first 127 bytes therefore count as one. The cut also keeps
// each size within the slot's arrays and its one-byte length.
std::string_view cut(std::string_view name) {
    return name.substr(0, std::min(name.size(), CallStatistics::kMaxNameBytes));
}

// FNV-1a over both names, with a separator so ("ab","c") and ("a","bc") differ.
std::uint64_t hashOf(std::string_view scope, std::string_view member) {
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (char c : scope)
        add(static_cast<unsigned char>(c));
    add(0);
    for (char c : member)
        add(static_cast<unsigned char>(c));
    return hash;
}

}  // namespace

// One key. The names are written once, by the thread that claims the slot, before the state
// turns kReady (release); readers look at them only after seeing kReady (acquire).
struct CallStatistics::Slot {
    std::atomic<std::uint32_t> state{kEmpty};
    std::uint64_t hash = 0;
    std::uint8_t scopeSize = 0;
    std::uint8_t memberSize = 0;
    char scope[kMaxNameBytes];
    char member[kMaxNameBytes];
    plexa::LatencyHistogram latency;
    std::array<std::atomic<std::uint64_t>, kKinds> outcomes{};

    // The hash is compared first, so names are read only on a match; the names still decide, since
    // different keys may share a hash.
    bool holds(std::uint64_t h, std::string_view s, std::string_view m) const {
        return hash == h && s == std::string_view(scope, scopeSize) &&
               m == std::string_view(member, memberSize);
    }
};

// At least one slot is needed because find() takes the hash modulo capacity_. capacity_ is
// declared before slots_, so it is already set when it sizes the array.
CallStatistics::CallStatistics(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)), slots_(new Slot[capacity_]) {}

// Defined here because destroying the array needs the complete Slot, which the header only
// declares.
CallStatistics::~CallStatistics() = default;

CallStatistics::Slot* CallStatistics::find(std::string_view scope,
                                           std::string_view member) noexcept {
    const std::uint64_t hash = hashOf(scope, member);
    const std::size_t start = static_cast<std::size_t>(hash % capacity_);
    for (std::size_t probe = 0; probe < capacity_; ++probe) {
        // Linear probing that wraps round: with 256 slots and a home slot of 254, the order is
        // 254, 255, 0, 1 and so on.
        Slot& slot = slots_[(start + probe) % capacity_];
        std::uint32_t state = slot.state.load(std::memory_order_acquire);
        if (state == kEmpty) {
            std::uint32_t expected = kEmpty;
            // The strong form matters: a spurious failure would leave `expected` at kEmpty, and
            // the probe would walk past a free slot and could store the key a second time further
            // on.
            if (slot.state.compare_exchange_strong(expected, kClaiming,
                                                   std::memory_order_acquire)) {
                slot.hash = hash;
                std::memcpy(slot.scope, scope.data(), scope.size());
                std::memcpy(slot.member, member.data(), member.size());
                slot.scopeSize = static_cast<std::uint8_t>(scope.size());
                slot.memberSize = static_cast<std::uint8_t>(member.size());
                slot.state.store(kReady, std::memory_order_release);
                return &slot;
            }
            // The claim was lost, and the exchange has put the winner's state, kClaiming or
            // kReady, into `expected`.
            state = expected;
        }
        // The claimer may be storing this very key, so the slot cannot be skipped before its names
        // are readable.
        while (state == kClaiming) {  // another thread is copying the names in
            std::this_thread::yield();
            state = slot.state.load(std::memory_order_acquire);
        }
        if (slot.holds(hash, scope, member)) {
            return &slot;
        }
    }
    return nullptr;
}

void CallStatistics::record(std::string_view scope, std::string_view member,
                            HostOutcomeKind outcome, std::int64_t nanos) noexcept {
    Slot* slot = find(cut(scope), cut(member));
    if (!slot) {
        unrecorded_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    slot->latency.record(nanos);
    const auto kind = static_cast<std::size_t>(outcome);
    // A value outside the enumeration, such as 12 or a negative one turned huge by the cast, is
    // counted as InvalidRequest instead of indexing past the array.
    slot->outcomes[kind < kKinds ? kind : static_cast<std::size_t>(HostOutcomeKind::InvalidRequest)]
        .fetch_add(1, std::memory_order_relaxed);
}

CallStatistics::Figures CallStatistics::snapshot(std::size_t limit) const {
    Figures figures;
    for (std::size_t i = 0; i < capacity_; ++i) {
        const Slot& slot = slots_[i];
        if (slot.state.load(std::memory_order_acquire) != kReady) {
            continue;
        }
        MemberFigures member;
        member.scope.assign(slot.scope, slot.scopeSize);
        member.member.assign(slot.member, slot.memberSize);
        member.latency = slot.latency.read();
        member.calls = member.latency.count;
        // Starts at 1 because index 0 is Success, which is no failure.
        for (std::size_t kind = 1; kind < kKinds; ++kind) {
            const std::uint64_t count = slot.outcomes[kind].load(std::memory_order_relaxed);
            if (count != 0) {
                member.failures += count;
                member.failuresByKind.emplace_back(static_cast<HostOutcomeKind>(kind), count);
            }
        }
        figures.members.push_back(std::move(member));
    }
    std::sort(figures.members.begin(), figures.members.end(),
              [](const MemberFigures& a, const MemberFigures& b) {
                  if (a.calls != b.calls)
                      return a.calls > b.calls;
                  if (a.scope != b.scope)
                      return a.scope < b.scope;
                  return a.member < b.member;
              });
    // Cut only after sorting, so the keys dropped are the least called; the check keeps resize()
    // from adding empty entries.
    if (figures.members.size() > limit) {
        figures.members.resize(limit);
    }
    figures.unrecordedCalls = unrecorded_.load(std::memory_order_relaxed);
    return figures;
}

}  // namespace PlexaUnified
