// PresenceServiceObserver: the callbacks the presence service makes to its observers.
#pragma once

#include <string>

#include "framework/UnifiedServiceObserver.h"

namespace PlexaSamples::Presence {

// Observer of the PresenceService. Callbacks run on the dispatcher thread after the change,
// with no lock of the service held.
//
// Thread-affine: called on the dispatcher thread.
class PresenceServiceObserver : public virtual PlexaUnified::UnifiedServiceObserver {
public:
    virtual void OnStatusChanged() = 0;
    virtual void OnStatusMessageChanged() = 0;
    // A remote presence change was applied: the last change, its event and the count changed.
    virtual void OnRemoteChangeApplied() = 0;
    // The simulation settings (period, steps, statuses) or its running state changed.
    virtual void OnSimulationChanged() = 0;

    // "PresenceServiceObserver".
    std::string getInterfaceName() override { return "PresenceServiceObserver"; }
};

}  // namespace PlexaSamples::Presence
