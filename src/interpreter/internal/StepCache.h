// The method lookups remembered for a request and the copies made of it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include "reflection/Methods.h"

namespace PlexaUnified::detail {

// Per position in a request's path, the lookup of that step's name in the method table the step
// was first resolved on. A request and its copies share one cache: they have the same names, and
// a host that runs one prebuilt request many times executes copies of it.
//
// Only the name's overloads are remembered, never which of them accepts the parameters (asked on
// every execution) nor a property (the property table is asked first on every execution, so a
// property added later still wins). A lookup is used only while `Methods::isCurrent` says so.
//
// Thread-safe without a lock: each slot is filled once, by the one execution that claims it, and
// never changes afterwards; copies executed on several threads at once read the filled slots and
// resolve the others without remembering them.
class StepCache {
public:
    // The first pieces of a path that are remembered; later steps are resolved every time.
    static constexpr std::size_t kSlots = 6;

    // The lookup remembered at `index`, or nullptr (none yet, being filled, or beyond the slots).
    [[nodiscard]] const Methods::NameLookup* find(std::size_t index) const noexcept {
        if (index >= kSlots || slots_[index].state.load(std::memory_order_acquire) != kFilled) {
            return nullptr;
        }
        return &slots_[index].lookup;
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

    // Stores the lookup in the slot claimed at `index` and publishes it.
    const Methods::NameLookup& fill(std::size_t index, Methods::NameLookup lookup) noexcept {
        Slot& slot = slots_[index];
        slot.lookup = std::move(lookup);
        slot.state.store(kFilled, std::memory_order_release);
        return slot.lookup;
    }

private:
    static constexpr unsigned char kEmpty = 0;
    static constexpr unsigned char kFilling = 1;
    static constexpr unsigned char kFilled = 2;

    struct Slot {
        std::atomic<unsigned char> state{kEmpty};
        Methods::NameLookup lookup;
    };
    std::array<Slot, kSlots> slots_;
};

}  // namespace PlexaUnified::detail
