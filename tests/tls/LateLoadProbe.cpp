// A library that uses the framework as a host would, loaded by LateLoadHost with dlopen: it
// brings the framework in with it and runs tasks on a services dispatcher.
#include <atomic>
#include <thread>

#include "framework/ServicesDispatcher.h"

// Runs one task queued on the calling thread and one queued from a new thread on a services
// dispatcher pumped by the calling thread. 0 when both ran; 1 otherwise.
extern "C" __attribute__((visibility("default"))) int plexaLateLoadProbeRun() {
    std::atomic<int> ran{0};
    PlexaUnified::ServicesDispatcher dispatcher;
    dispatcher.enqueue([&ran] { ran.fetch_add(1); }, "late-load-here", false);
    std::thread other(
        [&] { dispatcher.enqueue([&ran] { ran.fetch_add(1); }, "late-load-there", false); });
    other.join();
    dispatcher.pumpAll();
    return ran.load() == 2 ? 0 : 1;
}
