// The lookups of step names remembered for a request and the copies made of it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include "reflection/Methods.h"
#include "reflection/Properties.h"

namespace PlexaUnified::detail {

// Per position in a request's path, the lookups of that step's name in the property table and
// (when it names no property) the method table it was first resolved on. A request and its copies
// share one cache: they have the same names, and a host that runs one prebuilt request many times
// executes copies of it.
//
// Only what a name finds in a table is remembered, never which overload accepts the parameters
// (asked on every execution). A lookup is used only while its table says it is current
// (`Properties::isCurrent`, `Methods::isCurrent`), so the property table is still asked first:
// a property added later wins over a remembered method.
//
// Shared by counting references: each request holding it has one (Request keeps the count).
// Thread-safe without a lock: each slot is filled once, by the one execution that claims it, and
// never changes afterwards; copies executed on several threads at once read the filled slots and
// resolve the others without remembering them.
class StepCache {
public:
    // What one step's name found.
    struct Entry {
        Properties::NameLookup properties;
        Methods::NameLookup methods;  // made only when the name found no property
    };

    // One more reference; a new cache has one.
    void retain() noexcept { references_.fetch_add(1, std::memory_order_relaxed); }

    // Gives back one reference of `cache` (may be nullptr), deleting it with the last.
    static void release(StepCache* cache) noexcept {
        if (cache != nullptr && cache->references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete cache;
        }
    }

    // The first pieces of a path that are remembered; later steps are resolved every time.
    static constexpr std::size_t kSlots = 6;

    // The entry remembered at `index`, or nullptr (none yet, being filled, or beyond the slots).
    [[nodiscard]] const Entry* find(std::size_t index) const noexcept {
        if (index >= kSlots || slots_[index].state.load(std::memory_order_acquire) != kFilled) {
            return nullptr;
        }
        return &slots_[index].entry;
    }

    // Claims the empty slot at `index` for filling: true for exactly one caller, which must then
    // call fill; false when it is beyond the slots, filled or claimed by another.
    [[nodiscard]] bool claim(std::size_t index) noexcept {
        if (index >= kSlots) {
            return false;
        }
        unsigned char expected = kEmpty;
        return slots_[index].state.compare_exchange_strong(expected, kFilling,
                                                           std::memory_order_relaxed);
    }

    // Stores the entry in the slot claimed at `index` and publishes it.
    const Entry& fill(std::size_t index, Entry entry) noexcept {
        Slot& slot = slots_[index];
        slot.entry = std::move(entry);
        slot.state.store(kFilled, std::memory_order_release);
        return slot.entry;
    }

private:
    static constexpr unsigned char kEmpty = 0;
    static constexpr unsigned char kFilling = 1;
    static constexpr unsigned char kFilled = 2;

    struct Slot {
        std::atomic<unsigned char> state{kEmpty};
        Entry entry;
    };
    std::array<Slot, kSlots> slots_;
    std::atomic<std::size_t> references_{1};
};

}  // namespace PlexaUnified::detail
