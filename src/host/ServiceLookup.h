// What a host learns when it looks a service up: the service, its reflector and its load state.
#pragma once

#include <memory>
#include <string>

#include "framework/LibraryLoadState.h"
#include "host/HostOutcomeKind.h"

namespace PlexaUnified {

class Reflector;
class UnifiedService;

// The answer of HostSession::lookUpService:
//
//   name        the service name asked for, without the "class " prefix
//   kind        Success when the service and its reflector were found; ServiceNotLoaded when the
//               library that lists it failed to load (EntryMissing or LoadFailed);
//               ServiceNotFound otherwise (no manifest lists it, or it has no reflector)
//   service     the service, or empty
//   reflector   its reflector, or empty
//   listed      whether a library manifest lists the name
//   loadState   the load state of that library (NotLoaded when none lists it)
//   loadError   LibraryRecord::loadError of that library
//
// A plain value; copies may be read from any thread.
struct ServiceLookup {
    std::string name;
    HostOutcomeKind kind = HostOutcomeKind::ServiceNotFound;
    std::shared_ptr<UnifiedService> service;
    std::shared_ptr<Reflector> reflector;
    bool listed = false;
    LibraryLoadState loadState = LibraryLoadState::NotLoaded;
    std::string loadError;

    [[nodiscard]] bool ok() const noexcept { return kind == HostOutcomeKind::Success; }
};

}  // namespace PlexaUnified
