/// @file
/// One change of a reflected list, as list-property subscribers hear it.
#pragma once

namespace PlexaUnified {

/// `added` is true for an insertion and false for a removal, `index` is the position of the first
/// element concerned and `count` the number of elements inserted or removed there. A list property
/// without a change function reports every change as {false, -1, -1}: "read the list again".
///
/// Not thread-safe: a plain value.
struct ListChange {
    /// Whether elements were added (false: removed, or unknown).
    bool added = false;
    /// The index of the first element changed, -1 when unknown.
    int index = -1;
    /// How many elements changed, -1 when unknown.
    int count = -1;
};

}  // namespace PlexaUnified
