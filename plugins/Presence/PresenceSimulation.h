// PresenceSimulation: the feature set that simulates remote presence changes of contacts.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/FeatureSet.h"
#include "framework/FeatureSetAdapter.h"

namespace PlexaUnified {
class UnifiedFactory;
}

namespace PlexaSamples::Presence {

class PresenceService;

// The feature set "PresenceSimulation" (id 41). While started, a task on the factory's
// background dispatcher reports a remote presence change every period: change i sets contact
// simulatedContacts()[i % 3] to status statuses[i % n] of the presence service's simulation
// settings (read when the set is started), as a RemotePresenceEvent queued on the services
// dispatcher, where the presence service applies it. With a step count the run ends by itself
// after that many changes.
//
// StopFeatureSet and Destroy end the run before they return (the background task waits only
// in its timed wait for the next period, which they cut short); changes already queued but not
// yet applied are dropped. Events handed to Start/StopFeatureSet are marked handled (on the
// dispatcher thread).
//
// Thread-safe: the adapter operations may be called from any thread; the change of the
// service's running state is queued on the services dispatcher when the caller is not the
// dispatcher thread.
class PresenceSimulation : public PlexaUnified::FeatureSet, public PlexaUnified::FeatureSetAdapter {
public:
    static constexpr unsigned int kFeatureSetId = 41;
    static constexpr const char* kFeatureSetName = "PresenceSimulation";

    // The e-mail addresses whose presence the simulation changes, in turn.
    static const std::vector<std::string>& simulatedContacts();

    PresenceSimulation(std::shared_ptr<PlexaUnified::UnifiedFactory> factory,
                       std::shared_ptr<PresenceService> service);
    // Ends a run still going.
    ~PresenceSimulation() override;

    void StartFeatureSet(
        unsigned int id,
        std::shared_ptr<std::vector<std::shared_ptr<PlexaUnified::ServiceEvent>>> events) override;
    void StopFeatureSet(
        unsigned int id,
        std::shared_ptr<std::vector<std::shared_ptr<PlexaUnified::ServiceEvent>>> events) override;
    void Destroy() override;
    bool IsFeatureSetStarted(unsigned int id) override;
    // Provisioned for its own id only.
    bool IsFeatureSetProvisioned(unsigned int id) override;
    // None.
    std::vector<unsigned int> GetFeatureSetDependencies(unsigned int id) override;

    struct Run;

private:
    // Ends the current run, if any, and waits for its task to finish. Called with lock_ held.
    void endRun();
    // Runs `work` on the dispatcher thread: now when this is it, else queued.
    void onDispatcher(std::function<void()> work, const std::string& name);
    void acknowledge(
        const std::shared_ptr<std::vector<std::shared_ptr<PlexaUnified::ServiceEvent>>>& events,
        const std::string& text);

    std::mutex lock_;
    std::shared_ptr<PlexaUnified::UnifiedFactory> factory_;
    std::weak_ptr<PresenceService> service_;
    std::shared_ptr<Run> run_;
    bool started_ = false;
};

}  // namespace PlexaSamples::Presence
