// How long remembered objects are kept, and what happens when the table is full.
#pragma once

#include <cstddef>

namespace PlexaUnified {

// The bounded lifetime policy of RememberedObjects:
//
//   capacity   the most objects remembered at once (at least 1)
//   retention  the default of remember(): Held keeps the object alive until it is forgotten;
//              WhileAlive keeps it only as long as someone else holds it (the entry goes when
//              the object does: find() no longer gives it, prune() reports it)
//   whenFull   Refuse: remembering past the capacity (after dropping the entries whose objects
//              are gone) fails with CapacityExceeded and changes nothing, so a remembered
//              object keeps its GUID for as long as it is remembered; EvictOldest: the entries
//              remembered longest ago make room, and are reported as forgotten
//
// The default suits a host that exports objects for as long as they live (the D-Bus bridge).
struct ObjectLifetimePolicy {
    enum class Retention { Held, WhileAlive };
    enum class WhenFull { Refuse, EvictOldest };

    std::size_t capacity = 4096;
    Retention retention = Retention::WhileAlive;
    WhenFull whenFull = WhenFull::Refuse;
};

}  // namespace PlexaUnified
