/// @file
/// How long remembered objects are kept, and what happens when the table is full.
#pragma once

#include <cstddef>

namespace PlexaUnified {

/// The bounded lifetime policy of RememberedObjects. The default suits a host that exports
/// objects for as long as they live (the D-Bus bridge). A plain value; copies may be read from any
/// thread.
struct ObjectLifetimePolicy {
    /// How an entry keeps its object.
    enum class Retention {
        /// The entry keeps the object alive until it is forgotten.
        Held,
        /// The entry keeps the object only as long as someone else holds it; it goes when the
        /// object does (find() no longer gives it, prune() reports it).
        WhileAlive
    };
    /// What remembering past the capacity does, after dropping the entries whose objects are gone.
    enum class WhenFull {
        /// Remembering fails with CapacityExceeded and changes nothing, so a remembered object
        /// keeps its GUID for as long as it is remembered.
        Refuse,
        /// The entries remembered longest ago make room, and are reported as forgotten.
        EvictOldest
    };

    /// The most objects remembered at once (a capacity of 0 counts as 1).
    std::size_t capacity = 4096;
    /// The retention remember() uses when the caller names none.
    Retention retention = Retention::WhileAlive;
    /// What remembering into a full table does.
    WhenFull whenFull = WhenFull::Refuse;
};

}  // namespace PlexaUnified
