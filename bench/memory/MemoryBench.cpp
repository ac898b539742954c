// Memory figures reported as benchmark counters (the times of these runs mean nothing):
//  - what one function task queued on the services dispatcher costs: the task object with its
//    shared_ptr control block, the std::function's and the name's heap parts, and the queue slot;
//  - the resident size of a process holding an idle framework (factory with its background
//    dispatcher of four pool threads).
// Every allocation of the process goes through the counting operator new below.
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "common/processing/TaskDispatcher.h"
#include "foundation/FunctionTask.h"
#include "framework/ServiceFactoryImpl.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedFactory.h"
#include "plexalogger.h"

namespace {

std::atomic<long long> g_liveBytes{0};    // usable bytes of live blocks
std::atomic<long long> g_allocations{0};  // blocks handed out so far

void* countedAllocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    g_liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(block)),
                          std::memory_order_relaxed);
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void countedFree(void* block) noexcept {
    if (block == nullptr)
        return;
    g_liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)),
                          std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return countedAllocate(size);
}
void* operator new[](std::size_t size) {
    return countedAllocate(size);
}
void operator delete(void* block) noexcept {
    countedFree(block);
}
void operator delete[](void* block) noexcept {
    countedFree(block);
}
void operator delete(void* block, std::size_t) noexcept {
    countedFree(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    countedFree(block);
}

namespace {

constexpr int kTasks = 10'000;

// One function task as clients queue it: a lambda holding one pointer, a short name.
void BM_QueuedFunctionTaskBytes(benchmark::State& state) {
    plexalogger::setConsoleOutput(false);
    long long counter = 0;
    double bytesPerTask = 0;
    double allocationsPerTask = 0;
    for (auto _ : state) {
        PlexaUnified::ServicesDispatcher dispatcher;
        dispatcher.enqueue([] {}, "warm-up");
        dispatcher.pumpAll();
        const long long bytesBefore = g_liveBytes.load();
        const long long allocationsBefore = g_allocations.load();
        for (int i = 0; i < kTasks; ++i)
            dispatcher.enqueue([&counter] { ++counter; }, "bench");
        bytesPerTask = static_cast<double>(g_liveBytes.load() - bytesBefore) / kTasks;
        allocationsPerTask = static_cast<double>(g_allocations.load() - allocationsBefore) / kTasks;
        dispatcher.pumpAll();
    }
    benchmark::DoNotOptimize(counter);
    // The parts: make_shared puts the control block in front of the object in one block; the
    // queue slot is one shared_ptr in a std::deque (whose 512-byte nodes hold 32 slots).
    const long long blockBefore = g_liveBytes.load();
    auto one = std::make_shared<TovikCoreUtils::FunctionTask>([&counter] { ++counter; }, "bench");
    const long long block = g_liveBytes.load() - blockBefore;
    state.counters["bytes_per_task"] = bytesPerTask;
    state.counters["allocations_per_task"] = allocationsPerTask;
    state.counters["task_object"] = sizeof(TovikCoreUtils::FunctionTask);
    state.counters["task_block"] = static_cast<double>(block);
    state.counters["queue_slot"] = sizeof(std::shared_ptr<plexa::Task>);
}
BENCHMARK(BM_QueuedFunctionTaskBytes)->Iterations(1);

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return static_cast<int>(std::strtol(line.c_str() + 8, nullptr, 10));
    return -1;
}

// A service factory made and initialised (no manifests to read), its background dispatcher's
// four threads started and idle. Reports the process's resident size and what the framework
// added to it.
void BM_IdleFrameworkResidentSize(benchmark::State& state) {
    plexalogger::setConsoleOutput(false);
    for (auto _ : state) {
        const long before = residentKiB();
        const int threadsBefore = threadCount();
        auto impl = std::make_shared<PlexaUnified::ServiceFactoryImpl>();
        auto factory = impl->getUnifiedFactory();
        factory->Init();
        // Let every pool thread run once, so their stacks are as touched as when idle later.
        for (int i = 0; i < 8; ++i)
            factory->getBackgroundDispatcher()->enqueueBlock([] {}, "touch");
        state.counters["rss_kib"] = static_cast<double>(residentKiB());
        state.counters["rss_added_kib"] = static_cast<double>(residentKiB() - before);
        state.counters["heap_live_kib"] = static_cast<double>(g_liveBytes.load()) / 1024.0;
        state.counters["threads_added"] = threadCount() - threadsBefore;
        factory->Reset();
    }
}
BENCHMARK(BM_IdleFrameworkResidentSize)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
