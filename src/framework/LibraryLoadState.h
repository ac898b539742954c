/// @file
/// Where a plug-in library stands in its loading: the state a LibraryRecord reports.
#pragma once

#include "foundation/Export.h"

namespace PlexaUnified {

/// The load state of one library record, as LibraryRecord::loadState() reports it.
///
/// ```
///  NotLoaded     nothing of the library was asked for yet (or the factory was reset)
///  Loading       the library is being opened or its injection entry is running
///  Injected      the injection entry ran and returned
///  EntryMissing  the library opened but has no entry "Inject" + name; it stays loaded
///  LoadFailed    the library file could not be opened (the next request tries again), or
///                its injection entry threw (not run again; what it registered before stays);
///                LibraryRecord::loadError says why
/// ```
enum class LibraryLoadState { NotLoaded, Loading, Injected, EntryMissing, LoadFailed };

/// The state as lower-case words: "not loaded", "loading", "injected", "entry missing",
/// "load failed"; "unknown" for a value outside the enumeration. Thread-safe.
PLEXA_EXPORT const char* toString(LibraryLoadState state) noexcept;

}  // namespace PlexaUnified
