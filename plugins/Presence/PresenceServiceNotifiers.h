// PresenceServiceNotifiers: the property notifiers of the presence service.
#pragma once

#include <memory>

#include "PresenceServiceObserver.h"
#include "framework/PropertyNotifierImpl.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"
#include "framework/UnifiedServiceNotifiers.h"

namespace PlexaSamples::Presence {

// The notifier set of the PresenceService, registered as an observer of its own service.
// Notifiers are made on first request; dispatcher thread only.
class PresenceServiceNotifiers : public PlexaUnified::UnifiedServiceNotifiers,
                                 public PlexaUnified::UnifiedBusinessObjectNotifiersImpl,
                                 public PresenceServiceObserver {
public:
    using Notifier = std::shared_ptr<PlexaUnified::PropertyNotifier>;

    Notifier getAvailableNotifier() override { return createIfMissing(available_); }
    Notifier getStatusNotifier() { return createIfMissing(status_); }
    Notifier getStatusMessageNotifier() { return createIfMissing(message_); }
    Notifier getRemoteChangeNotifier() { return createIfMissing(remote_); }
    Notifier getSimulationNotifier() { return createIfMissing(simulation_); }

    void OnAvailableChanged() override { fireIfCreated(available_); }
    void OnStatusChanged() override { fireIfCreated(status_); }
    void OnStatusMessageChanged() override { fireIfCreated(message_); }
    void OnRemoteChangeApplied() override { fireIfCreated(remote_); }
    void OnSimulationChanged() override { fireIfCreated(simulation_); }

private:
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> available_, status_, message_, remote_,
        simulation_;
};

}  // namespace PlexaSamples::Presence
