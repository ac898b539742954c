// GatedInjection: injection entries that wait on a test's gate or look each other up.
#include "GatedInjection/GatedInjection.h"

#include <memory>
#include <string>
#include <thread>

#include "FactoryProbe/FactoryProbe.h"
#include "foundation/Export.h"
#include "framework/Authenticator.h"
#include "framework/TypeMap.h"
#include "framework/UnifiedFactory.h"

namespace {

using Factory = std::shared_ptr<PlexaUnified::UnifiedFactory>;

// Static storage keeps these counts and flags from one injection to the next while the library
// stays loaded; reset() is what clears them between tests.
gatedinjection::Control control;

class Gatekeeper : public PlexaUnified::Authenticator {
public:
    bool signIn(const std::string&, const plexa::SecureString&) override { return false; }
    void signOut(const std::string&) override {}
    bool isSignedIn(const std::string&) override { return false; }
};

void add(const Factory& factory, const std::string& name, unsigned int id) {
    // The registry key carries the prefix while the service object gets the bare name:
    // "GatedService" is added as "class GatedService".
    factory->getServiceRegistry()->add(
        "class " + name, id,
        std::make_shared<factoryprobe::NamedService>("GatedService", "gated", name, id));
}

}  // namespace

extern "C" PLEXA_EXPORT gatedinjection::Control* GatedInjectionControl() {
    return &control;
}

extern "C" PLEXA_EXPORT void InjectGated(Factory factory) {
    {
        std::unique_lock<std::mutex> lock(control.mutex);
        ++control.gatedRuns;
        control.entered = true;
        control.changed.notify_all();
        // The predicate is tested before sleeping, so a gate that is already open lets the entry
        // straight through. The wait has no time limit, and it releases the mutex while asleep,
        // which openGate needs.
        control.changed.wait(lock, [] { return control.open; });
    }
    add(factory, "GatedService", gatedinjection::kGatedServiceId);
    factory->setAuthenticator(gatedinjection::kGatedAuthenticatorId, "Gatekeeper", "Gatekeeper",
                              std::make_shared<Gatekeeper>());
}

extern "C" PLEXA_EXPORT void InjectCycleA(Factory factory) {
    // The lookup ends before the lock is taken: if it leads to InjectCycleB on this thread, that
    // entry locks the same non-recursive mutex.
    const bool found = factory->getService(gatedinjection::kCycleBServiceId) != nullptr;
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        ++control.cycleARuns;
        control.cycleAFoundB = found;
    }
    add(factory, "CycleAService", gatedinjection::kCycleAServiceId);
}

extern "C" PLEXA_EXPORT void InjectCycleB(Factory factory) {
    const bool found = factory->getService(gatedinjection::kCycleAServiceId) != nullptr;
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        ++control.cycleBRuns;
        control.cycleBFoundA = found;
    }
    add(factory, "CycleBService", gatedinjection::kCycleBServiceId);
}

extern "C" PLEXA_EXPORT void InjectJoining(Factory factory) {
    std::thread helper([factory] {
        const bool found = factory->getService(gatedinjection::kJoiningServiceId) != nullptr;
        std::lock_guard<std::mutex> lock(control.mutex);
        control.joiningHelperAnswered = true;
        control.joiningHelperFound = found;
    });
    // The join comes before add, so the helper's lookup cannot find what this call registers, and
    // it must answer without waiting for this entry to end. The mutex is not held here because the
    // helper locks it.
    helper.join();
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        ++control.joiningRuns;
    }
    add(factory, "JoiningService", gatedinjection::kJoiningServiceId);
}
