// PresenceSimulation: the background run that reports remote presence changes.
#include "PresenceSimulation.h"

#include <atomic>
#include <functional>
#include <utility>

#include "PresenceLogger.h"
#include "PresenceService.h"
#include "RemotePresenceEvent.h"
#include "common/processing/TaskDispatcher.h"
#include "foundation/Event.h"
#include "foundation/Logging.h"
#include "foundation/SteadyClock.h"
#include "framework/ServiceEvent.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedFactory.h"

namespace PlexaSamples::Presence {

namespace {

// Runs a timed loop on the background dispatcher that invents presence changes and passes them to
// the services dispatcher, where the presence service applies them. Starting copies the service's
// settings into a Run block, which this object, the background task and the queued calls share, so
// it lives until the last of them lets go. Ending a run sets its stopping flag, cuts the timed
// wait short and waits for the task to report done. The lock guards the adapter's own members,
// while the task works only through the Run block, the factory and a weak reference to the
// service.
constexpr const char* kFile = "plugins/Presence/PresenceSimulation";
// How long ending a run waits for its task; the task only ever waits in its cut-short timed
// wait, so this bound is a guard against a host callback that blocks the enqueuing thread.
constexpr int kEndRunGuardMs = 10000;

}  // namespace

// What a run shares with its background task.
struct PresenceSimulation::Run {
    // Filled before the task is queued and only read afterwards, so the task needs no lock for it.
    SimulationSettings settings;
    // Also checked by calls already queued on the dispatcher, which drop their change once it is
    // set.
    std::atomic<bool> stopping{false};
    // Tells endRun whether there is a task in progress to wait for.
    std::atomic<bool> begun{false};
    plexa::Event wake{false};  // manual reset: set once when the run is to end
    plexa::Event done{false};  // manual reset: set when the task has finished

    // The task's body: one change per period until stopped or the step count is reached.
    static void execute(const std::shared_ptr<Run>& run,
                        const std::shared_ptr<PlexaUnified::UnifiedFactory>& factory,
                        const std::weak_ptr<PresenceService>& service);
};

void PresenceSimulation::Run::execute(const std::shared_ptr<Run>& run,
                                      const std::shared_ptr<PlexaUnified::UnifiedFactory>& factory,
                                      const std::weak_ptr<PresenceService>& service) {
    run->begun = true;
    auto dispatcher = factory->getServicesDispatcher();
    const auto& contacts = simulatedContacts();
    const auto& statuses = run->settings.statuses;
    const int steps = run->settings.steps;
    // With steps = 2 the body runs for i = 0 and 1; with 0 only stopping ends the loop.
    for (int i = 0; !run->stopping && (steps == 0 || i < steps); ++i) {
        // Waiting comes first, so the first change appears one full period after the start. The
        // wait returns true once wake is set, which ends the run without another change.
        if (run->wake.wait(run->settings.periodMs) || run->stopping)
            break;
        std::string payload = contacts[static_cast<std::size_t>(i) % contacts.size()] + " " +
                              statusName(statuses[static_cast<std::size_t>(i) % statuses.size()]);
        auto event = std::make_shared<RemotePresenceEvent>(
            factory, kFeatureSetId, PresenceService::kServiceId, PresenceService::kServiceName,
            plexa::SteadyClock::now(), payload);
        // Committed before it is queued, so from here on the event may be changed on the
        // dispatcher thread only.
        event->commitToServicesDispatcher();
        dispatcher->enqueue(
            [run, service, event] {
                // The run may have been stopped while this call sat in the queue.
                if (run->stopping)
                    return;
                // The weak reference keeps a queued change from prolonging the service's life.
                if (auto living = service.lock())
                    living->applyRemoteChange(event);
            },
            "PresenceSimulation::applyRemoteChange");
    }
    // Only a run that used up its step count reports its own end; for a stopped run StopFeatureSet
    // does that.
    if (!run->stopping)
        dispatcher->enqueue(
            [run, service] {
                // Stopping is checked again because the set may have been stopped and restarted
                // meanwhile, and this late call would then mark the new run as not running.
                if (auto living = service.lock(); living && !run->stopping)
                    living->setSimulationRunning(false);
            },
            "PresenceSimulation::runEnded");
    // Must stay the last step, since endRun takes it as the sign that the task queues nothing
    // more.
    run->done.set();
}

const std::vector<std::string>& PresenceSimulation::simulatedContacts() {
    // Built once on the first call, and the returned reference stays valid afterwards.
    static const std::vector<std::string> contacts = {"alice@example.com", "bob@example.com",
                                                      "carol@example.com"};
    return contacts;
}

PresenceSimulation::PresenceSimulation(std::shared_ptr<PlexaUnified::UnifiedFactory> factory,
                                       std::shared_ptr<PresenceService> service)
    : factory_(std::move(factory)), service_(std::move(service)) {}

PresenceSimulation::~PresenceSimulation() {
    std::lock_guard<std::mutex> lock(lock_);
    endRun();
}

void PresenceSimulation::StartFeatureSet(
    unsigned int id,
    std::shared_ptr<std::vector<std::shared_ptr<PlexaUnified::ServiceEvent>>> events) {
    std::lock_guard<std::mutex> lock(lock_);
    auto service = service_.lock();
    // A refused start leaves the events unmarked. Besides a foreign id, this covers a service that
    // is gone, an object after Destroy and a set that is already started.
    if (id != kFeatureSetId || !service || !factory_ || started_)
        return;
    auto run = std::make_shared<Run>();
    // A copy, so settings changed during the run take effect at the next start.
    run->settings = service->getSimulationSettings();
    run_ = run;
    started_ = true;
    std::weak_ptr<PresenceService> weak = service;
    auto factory = factory_;
    // The task captures no pointer to this object, only what it shares, so it does not depend on
    // the object's lifetime.
    factory_->getBackgroundDispatcher()->enqueue(
        [run, factory, weak] { Run::execute(run, factory, weak); }, "PresenceSimulation::run");
    onDispatcher(
        [weak] {
            if (auto living = weak.lock())
                living->setSimulationRunning(true);
        },
        "PresenceSimulation::started");
    acknowledge(events, "PresenceSimulation started");
    PLEXA_LOG_INFO(
        logger(), kFile, "PlexaSamples::Presence::PresenceSimulation::StartFeatureSet",
        "Presence simulation started, one change every " << run->settings.periodMs << " ms");
}

void PresenceSimulation::StopFeatureSet(
    unsigned int id,
    std::shared_ptr<std::vector<std::shared_ptr<PlexaUnified::ServiceEvent>>> events) {
    std::lock_guard<std::mutex> lock(lock_);
    if (id != kFeatureSetId || !started_)
        return;
    // Ending the run first sets its stopping flag, so changes still queued are dropped. A run that
    // already finished has done set, and the wait returns at once.
    endRun();
    started_ = false;
    std::weak_ptr<PresenceService> weak = service_;
    onDispatcher(
        [weak] {
            if (auto living = weak.lock())
                living->setSimulationRunning(false);
        },
        "PresenceSimulation::stopped");
    acknowledge(events, "PresenceSimulation stopped");
    PLEXA_LOG_INFO(logger(), kFile, "PlexaSamples::Presence::PresenceSimulation::StopFeatureSet",
                   "Presence simulation stopped");
}

void PresenceSimulation::Destroy() {
    std::lock_guard<std::mutex> lock(lock_);
    endRun();
    started_ = false;
    // Without service and factory, every later start is refused.
    service_.reset();
    factory_.reset();
}

bool PresenceSimulation::IsFeatureSetStarted(unsigned int id) {
    std::lock_guard<std::mutex> lock(lock_);
    // Stays true after a run has used up its steps, so StopFeatureSet is needed before the next
    // start.
    return id == kFeatureSetId && started_;
}

bool PresenceSimulation::IsFeatureSetProvisioned(unsigned int id) {
    return id == kFeatureSetId;
}

std::vector<unsigned int> PresenceSimulation::GetFeatureSetDependencies(unsigned int) {
    return {};
}

void PresenceSimulation::endRun() {
    // Moving the pointer out makes a repeated call, such as the destructor's after a stop, return
    // without waiting.
    auto run = std::move(run_);
    if (!run)
        return;
    // Set before begun is read: a task that has not begun by then finds the flag set and skips its
    // loop, so it need not be waited for.
    run->stopping = true;
    run->wake.set();
    if (run->begun && !run->done.wait(kEndRunGuardMs))
        PLEXA_LOG_WARNING(
            logger(), kFile, "PlexaSamples::Presence::PresenceSimulation::endRun",
            "The presence simulation task did not finish within " << kEndRunGuardMs << " ms");
}

void PresenceSimulation::onDispatcher(std::function<void()> work, const std::string& name) {
    // After Destroy there is no dispatcher to reach, and the work is dropped.
    if (!factory_)
        return;
    auto dispatcher = factory_->getServicesDispatcher();
    if (dispatcher->checkForUpdateAccess())
        work();
    else
        dispatcher->enqueue(std::move(work), name);
}

void PresenceSimulation::acknowledge(
    const std::shared_ptr<std::vector<std::shared_ptr<PlexaUnified::ServiceEvent>>>& events,
    const std::string& text) {
    if (!events || events->empty())
        return;
    // Shares the caller's list rather than copying it, which keeps the events alive until the
    // queued call has run.
    auto list = events;
    onDispatcher(
        [list, text] {
            for (const auto& event : *list)
                if (event)
                    event->markHandled(0, text);
        },
        "PresenceSimulation::acknowledge");
}

}  // namespace PlexaSamples::Presence
