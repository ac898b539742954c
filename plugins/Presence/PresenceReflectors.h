// The reflectors of the Presence plug-in: the service, the status enumeration and service events.
#pragma once

#include <memory>
#include <string>

#include "reflection/Reflector.h"

namespace PlexaUnified {
class ServiceEvent;
}

namespace PlexaSamples::Presence {

class PresenceService;

// PresenceService: `status` (a PresenceStatus; a text naming no status is refused),
// `statusMessage`, `simulationPeriod` (int, ms), `simulationSteps` (long), `simulatedStatuses`
// (read-only text), `simulationRunning`, `lastRemoteChange` (the last change's payload),
// `lastRemoteEvent` (its ServiceEvent), `remoteChangeCount`, `available`, `serviceName`,
// `serviceId`, `serviceVersion`; the methods setStatus(PresenceStatus, string),
// setSimulatedStatuses(list(PresenceStatus)) and contactStatus(string email).
class PresenceServiceReflector : public PlexaUnified::Reflector {
public:
    explicit PresenceServiceReflector(std::shared_ptr<PresenceService> service);
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override;

private:
    std::shared_ptr<PresenceService> service_;
};

// A value of the enumeration PresenceStatus: `name`, `ordinal` (declaration order) and
// `online` (every status but Offline).
class PresenceStatusReflector : public PlexaUnified::Reflector {
public:
    explicit PresenceStatusReflector(std::string name);
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override;

private:
    std::string name_;
};

// Any ServiceEvent (registered under the interface name "ServiceEvent"): its ten properties,
// of which `featureSetId`, `eventTime`, `priority` and `payload` are settable, and the methods
// markHandled(int, string) and clearHandled().
class ServiceEventReflector : public PlexaUnified::Reflector {
public:
    explicit ServiceEventReflector(std::shared_ptr<PlexaUnified::ServiceEvent> event);
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override;

private:
    std::shared_ptr<PlexaUnified::ServiceEvent> event_;
};

}  // namespace PlexaSamples::Presence
