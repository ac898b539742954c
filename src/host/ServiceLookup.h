/// @file
/// What a host learns when it looks a service up: the service, its reflector and its load state.
#pragma once

#include <memory>
#include <string>

#include "framework/LibraryLoadState.h"
#include "host/HostOutcomeKind.h"

namespace PlexaUnified {

class Reflector;
class UnifiedService;

/// The answer of HostSession::lookUpService. A plain value; copies may be read from any thread.
struct ServiceLookup {
    /// The service name asked for, without the "class " prefix.
    std::string name;
    /// Success when the service and its reflector were found; ServiceNotLoaded when the library
    /// that lists it failed to load (EntryMissing or LoadFailed); ServiceNotFound otherwise (no
    /// manifest lists it, or it has no reflector).
    HostOutcomeKind kind = HostOutcomeKind::ServiceNotFound;
    /// The service, or empty.
    std::shared_ptr<UnifiedService> service;
    /// Its reflector, or empty.
    std::shared_ptr<Reflector> reflector;
    /// Whether a library manifest lists the name.
    bool listed = false;
    /// The load state of that library (NotLoaded when none lists it).
    LibraryLoadState loadState = LibraryLoadState::NotLoaded;
    /// LibraryRecord::loadError of that library.
    std::string loadError;

    /// Whether `kind` is Success.
    [[nodiscard]] bool ok() const noexcept { return kind == HostOutcomeKind::Success; }
};

}  // namespace PlexaUnified
