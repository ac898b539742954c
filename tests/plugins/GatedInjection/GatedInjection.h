// What the GatedInjection test plug-in offers to the tests that load it.
//
// A test opens the library itself (the loader's later dlopen of a link to the same file gets
// the same module) and reaches the plug-in's state through the exported GatedInjectionControl.
//
// Entries, picked by a manifest's name ("Inject" + name):
//   Gated   counts itself, reports that it was entered, waits until the test opens the gate,
//           then registers "class GatedService" / kGatedServiceId and the authenticator
//           kGatedAuthenticatorId ("Gatekeeper")
//   CycleA  looks up kCycleBServiceId (of the library named CycleB), then registers
//           "class CycleAService" / kCycleAServiceId
//   CycleB  looks up kCycleAServiceId (of the library named CycleA), then registers
//           "class CycleBService" / kCycleBServiceId
//   Joining starts a helper thread that looks up kJoiningServiceId (of this same library, still
//           being injected), joins it, then registers "class JoiningService" /
//           kJoiningServiceId
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace gatedinjection {

constexpr unsigned int kGatedServiceId = 950;
constexpr unsigned int kGatedAuthenticatorId = 951;
constexpr unsigned int kCycleAServiceId = 960;
constexpr unsigned int kCycleBServiceId = 961;
constexpr unsigned int kJoiningServiceId = 970;

// The plug-in's state. Thread-safe: every field is read and written under `mutex`.
struct Control {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;  // the Gated entry is waiting at the gate
    bool open = false;     // the test let the Gated entry go on
    int gatedRuns = 0;
    int cycleARuns = 0;
    int cycleBRuns = 0;
    bool cycleAFoundB = false;  // what CycleA's lookup of the CycleB service answered
    bool cycleBFoundA = false;  // what CycleB's lookup of the CycleA service answered
    int joiningRuns = 0;
    bool joiningHelperAnswered = false;  // the Joining entry's helper returned from its lookup
    bool joiningHelperFound = false;     // and found the service

    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        entered = open = cycleAFoundB = cycleBFoundA = false;
        joiningHelperAnswered = joiningHelperFound = false;
        gatedRuns = cycleARuns = cycleBRuns = joiningRuns = 0;
    }
    // True once the Gated entry is at the gate; false after `limit`.
    bool waitEntered(std::chrono::seconds limit = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return entered; });
    }
    void openGate() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

using ControlEntry = Control* (*)();

}  // namespace gatedinjection
