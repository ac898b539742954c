// One change of a reflected list, as list-property subscribers hear it.
#pragma once

namespace PlexaUnified {

// `added` is true for an insertion and false for a removal, `index` is the position of the first
// element concerned and `count` the number of elements inserted or removed there. A list property
// without a change function reports every change as {false, -1, -1}: "read the list again".
//
// Not thread-safe: a plain value.
struct ListChange {
    bool added = false;
    int index = -1;
    int count = -1;
};

}  // namespace PlexaUnified
