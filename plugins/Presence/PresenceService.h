// PresenceService: the user's own presence, and the presence reported for contacts.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PresenceStatus.h"
#include "framework/ServiceBase.h"

namespace PlexaUnified {
class UnifiedFactory;
class UnifiedService;
}  // namespace PlexaUnified

namespace PlexaSamples::Presence {

class RemotePresenceEvent;

// The settings a simulation run starts with.
struct SimulationSettings {
    int periodMs = 1000;                   // time between two remote changes
    int steps = 0;                         // changes before the run ends by itself; 0: unlimited
    std::vector<PresenceStatus> statuses;  // the statuses the run cycles through
};

// The user's presence (a status and a status message) and the remote presence of contacts as
// the presence simulation reports it. Reflected under the interface name "PresenceService";
// registered as the service "PresenceService" with the id 14.
//
// Remote changes are applied on the dispatcher thread (applyRemoteChange): the contact's
// status is recorded here, forwarded to the contact service through its reflector
// (ContactService/setContactPresence, when that service is installed) and the event is marked
// handled. Every change checks update access first (throws DispatcherAccessException off the
// dispatcher thread) and then fires its notifier with no lock held: "status", "statusMessage",
// "remoteChange" (last change, its event and the count) or "simulation" (settings and running
// state). Reads may come from any thread.
//
// Thread-affine once committed: changes on the dispatcher thread only.
class PresenceService : public PlexaUnified::ServiceBase {
public:
    static constexpr unsigned int kServiceId = 14;
    static constexpr const char* kServiceName = "PresenceService";
    // The contact service the remote changes are forwarded to.
    static constexpr unsigned int kContactServiceId = 12;

    // Dispatcher thread (a committed object). "PresenceService", 14, "1.0"; always available.
    explicit PresenceService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory);

    PresenceStatus getStatus() const;
    std::string getStatusMessage() const;
    // The status last reported for the contact with that e-mail address; Offline when none.
    PresenceStatus getContactStatus(const std::string& email) const;
    // The payload of the last remote change applied ("alice@example.com Away"), empty before.
    std::string getLastRemoteChange() const;
    std::shared_ptr<RemotePresenceEvent> getLastRemoteEvent() const;
    int getRemoteChangeCount() const;
    SimulationSettings getSimulationSettings() const;
    bool isSimulationRunning() const;

    // Changes; dispatcher thread.
    void setStatus(PresenceStatus status);
    void setStatusMessage(const std::string& message);
    // Sets both, telling the observers of each that changed.
    void setStatus(PresenceStatus status, const std::string& message);
    // Settings for the next simulation run; false (nothing changes) for a period below 1 ms, a
    // negative step count or an empty status list.
    bool setSimulationPeriod(int periodMs);
    bool setSimulationSteps(int steps);
    bool setSimulatedStatuses(const std::vector<PresenceStatus>& statuses);
    void setSimulationRunning(bool running);
    // Applies a remote presence change carried by the event (see the class comment).
    void applyRemoteChange(const std::shared_ptr<RemotePresenceEvent>& event);

private:
    // Tells the contact service; true when it knows the contact.
    bool forwardToContacts(const std::string& email, const std::string& status);

    mutable std::mutex lock_;
    PresenceStatus status_ = PresenceStatus::Offline;
    std::string statusMessage_;
    std::map<std::string, PresenceStatus> contactStatuses_;
    std::string lastRemoteChange_;
    std::shared_ptr<RemotePresenceEvent> lastRemoteEvent_;
    int remoteChangeCount_ = 0;
    SimulationSettings simulation_;
    bool simulationRunning_ = false;
    // Looked up on the first remote change, then kept (also when missing, so that a missing
    // contact service is looked for once).
    bool contactServiceLookedUp_ = false;
    std::weak_ptr<PlexaUnified::UnifiedService> contactService_;
};

}  // namespace PlexaSamples::Presence
