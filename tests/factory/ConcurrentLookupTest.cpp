// First lookups of a library from several threads while its injection entry is running.
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FactoryTestSupport.h"
#include "GatedInjection/GatedInjection.h"
#include "HangGuard.h"
#include "LogCapture.h"
#include "foundation/ThreadName.h"
#include "framework/LibraryLoadState.h"
#include "framework/LibraryRecord.h"
#include "framework/UnifiedFactory.h"
#include "plexalogger.h"

using factorytest::manifest;
using gatedinjection::Control;
using PlexaUnified::LibraryLoadState;
using PlexaUnified::UnifiedFactory;

namespace {

// Counts the loader's "Waiting for the loading" entries and lets a test wait for a number of
// them, or for another condition the test signals through notify().
class WaitingEntries {
public:
    WaitingEntries() {
        id_ = plexalogger::addSink([this](const plexalogger::LogEntry& entry) {
            if (entry.message.rfind("Waiting for the loading of Services Library", 0) != 0)
                return;
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
            changed_.notify_all();
        });
    }
    ~WaitingEntries() { plexalogger::removeSink(id_); }
    void notify() {
        std::lock_guard<std::mutex> lock(mutex_);
        changed_.notify_all();
    }
    // True once `n` entries were logged or `also()` holds (checked under the helper's lock
    // whenever an entry arrives or notify() is called); false after the hang guard's limit.
    template <typename Also>
    bool waitFor(int n, Also also) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, plexatest::kHangGuard,
                                 [&] { return count_ >= n || also(); });
    }

private:
    plexalogger::SinkId id_{};
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// Ends the process when the scope it guards has not been left within the hang guard: a lookup
// that waits without bound cannot be released from outside, and the suite must not hang.
class AbortOnHang {
public:
    AbortOnHang() {
        watcher_ = std::thread([done = done_.get_future()] {
            if (done.wait_for(plexatest::kHangGuard) != std::future_status::ready) {
                std::fputs("a lookup behind an injection never returned\n", stderr);
                std::abort();
            }
        });
    }
    ~AbortOnHang() {
        done_.set_value();
        watcher_.join();
    }

private:
    std::promise<void> done_;
    std::thread watcher_;
};

// Sets the wait limit of lookups behind an injection for one test.
class WaitLimit {
public:
    explicit WaitLimit(std::chrono::milliseconds limit) {
        UnifiedFactory::setInjectionWaitLimit(limit);
    }
    ~WaitLimit() { UnifiedFactory::setInjectionWaitLimit(std::chrono::milliseconds::zero()); }
};

constexpr const char* kGaveUp = "Stopped waiting for the loading of Services Library ";

class ConcurrentLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle = ::dlopen(GATED_INJECTION_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << ::dlerror();
        auto entry = reinterpret_cast<gatedinjection::ControlEntry>(
            ::dlsym(handle, "GatedInjectionControl"));
        ASSERT_NE(entry, nullptr);
        control = entry();
        control->reset();
        addLibrary("Gated",
                   "<services><service name=\"GatedService\" id=\"950\"/></services>"
                   "<authenticators><authenticator name=\"Gatekeeper\" id=\"951\"/>"
                   "</authenticators>");
        addLibrary("CycleA", "<services><service name=\"CycleAService\" id=\"960\"/></services>");
        addLibrary("CycleB", "<services><service name=\"CycleBService\" id=\"961\"/></services>");
        addLibrary("Joining", "<services><service name=\"JoiningService\" id=\"970\"/></services>");
        // This thread is the dispatcher thread: lookups made here load directly.
        factory = std::make_shared<UnifiedFactory>();
        factory->Init();
    }
    void TearDown() override {
        if (factory)
            factory->Reset();
        if (handle != nullptr)
            ::dlclose(handle);
    }
    void addLibrary(const std::string& name, const std::string& body) {
        resources.linkLibrary(name, name, GATED_INJECTION_PLUGIN);
        resources.writeManifest(name, manifest(name, name, body));
    }
    std::shared_ptr<PlexaUnified::LibraryRecord> gatedRecord() {
        return factory->getLibraryRecord(gatedinjection::kGatedServiceId);
    }

    plexatest::LogCapture log{{{"library-loader", PLEXA_LOG_LEVEL_DEBUG}}};
    factorytest::ResourcesFolder resources;
    std::shared_ptr<UnifiedFactory> factory;
    void* handle = nullptr;
    Control* control = nullptr;
};

TEST_F(ConcurrentLookupTest, LookupsFromOtherThreadsWaitForTheInjectionInProgress) {
    // Each kind of lookup that can load the library, made while its entry is held at the gate.
    const std::vector<std::function<bool()>> lookups = {
        [&] { return factory->getService(gatedinjection::kGatedServiceId) != nullptr; },
        [&] {
            return factory->getAuthenticatorId("Gatekeeper") ==
                   gatedinjection::kGatedAuthenticatorId;
        },
        [&] { return factory->getAuthenticator(gatedinjection::kGatedAuthenticatorId) != nullptr; },
    };
    const int n = static_cast<int>(lookups.size());
    WaitingEntries waiting;
    std::mutex doneMutex;
    int done = 0;
    std::vector<std::future<bool>> answers;
    std::vector<std::thread> callers;
    std::thread opener([&] {
        EXPECT_TRUE(control->waitEntered()) << "the injection entry was never entered";
        EXPECT_EQ(gatedRecord()->loadState(), LibraryLoadState::Loading);
        for (const auto& lookup : lookups) {
            std::packaged_task<bool()> task([&, lookup] {
                const bool found = lookup();
                {
                    std::lock_guard<std::mutex> lock(doneMutex);
                    ++done;
                }
                waiting.notify();
                return found;
            });
            answers.push_back(task.get_future());
            callers.emplace_back(std::move(task));
        }
        // Every caller is either waiting for the load or has already answered (as it did
        // before lookups waited: with nothing).
        EXPECT_TRUE(waiting.waitFor(n, [&] {
            std::lock_guard<std::mutex> lock(doneMutex);
            return done == n;
        }));
        control->openGate();
    });

    // Loads on this thread, the dispatcher thread; held inside the entry until the gate opens.
    EXPECT_NE(factory->getService(gatedinjection::kGatedServiceId), nullptr);
    opener.join();
    for (auto& caller : callers)
        caller.join();
    for (size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE("lookup " + std::to_string(i));
        EXPECT_TRUE(answers[i].get()) << "a lookup during the injection answered nothing";
    }
    EXPECT_EQ(control->gatedRuns, 1);
    EXPECT_EQ(gatedRecord()->loadState(), LibraryLoadState::Injected);
    EXPECT_EQ(log.countContaining("Commencing Injection for Gated"), 1u);
    EXPECT_EQ(log.countContaining(kGaveUp), 0u);  // the default limit is far above this entry
}

TEST_F(ConcurrentLookupTest, AnEntryJoiningAHelperThatLooksUpItsOwnLibraryCompletes) {
    // The helper waits for the injection that waits for the helper: the limit ends that.
    WaitLimit limit(std::chrono::milliseconds(20));
    AbortOnHang guard;
    EXPECT_NE(factory->getService(gatedinjection::kJoiningServiceId), nullptr);
    {
        std::lock_guard<std::mutex> lock(control->mutex);
        EXPECT_EQ(control->joiningRuns, 1);
        EXPECT_TRUE(control->joiningHelperAnswered);
        EXPECT_FALSE(control->joiningHelperFound);  // nothing was registered yet
    }
    auto record = factory->getLibraryRecord(gatedinjection::kJoiningServiceId);
    EXPECT_EQ(record->loadState(), LibraryLoadState::Injected);
    EXPECT_EQ(log.countContaining(kGaveUp + record->path + " on another thread: thread"), 1u);
}

TEST_F(ConcurrentLookupTest, AWaiterBehindAnEntrySlowerThanTheLimitGetsTheRegistryAsItStands) {
    WaitLimit limit(std::chrono::milliseconds(20));
    AbortOnHang guard;
    std::future<bool> waiterFound;
    std::thread opener([&] {
        EXPECT_TRUE(control->waitEntered()) << "the injection entry was never entered";
        // An ordinary lookup from another thread, while the entry is held past the limit.
        waiterFound = std::async(std::launch::async, [&] {
            plexa::setThreadName("slow-waiter");
            return factory->getService(gatedinjection::kGatedServiceId) != nullptr;
        });
        waiterFound.wait();
        control->openGate();
    });
    EXPECT_NE(factory->getService(gatedinjection::kGatedServiceId), nullptr);
    opener.join();
    EXPECT_FALSE(waiterFound.get());
    const std::string path = gatedRecord()->path;
    size_t warnings = 0;
    for (const auto& entry : log.entries("library-loader")) {
        if (entry.message.rfind(kGaveUp + path + " on another thread: thread \"slow-waiter\" (",
                                0) != 0)
            continue;
        ++warnings;
        EXPECT_EQ(entry.level, PLEXA_LOG_LEVEL_WARNING);
        EXPECT_NE(
            entry.message.find(" ms, the limit is 20 ms; answering from what is registered so far"),
            std::string::npos)
            << entry.message;
        EXPECT_NE(entry.message.find(") waited "), std::string::npos) << entry.message;
    }
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(control->gatedRuns, 1);
    EXPECT_EQ(gatedRecord()->loadState(), LibraryLoadState::Injected);
}

TEST(InjectionWaitLimit, IsAHostSettingWithADefaultAndACeiling) {
    using std::chrono::milliseconds;
    EXPECT_EQ(UnifiedFactory::getInjectionWaitLimit(), milliseconds(10000));
    const std::vector<std::pair<milliseconds, milliseconds>> cases = {
        {milliseconds(250), milliseconds(250)},
        {milliseconds(0), milliseconds(10000)},
        {milliseconds(-5), milliseconds(10000)},
        {milliseconds(24LL * 3600 * 1000), milliseconds(3600 * 1000)},
    };
    for (const auto& [set, got] : cases) {
        SCOPED_TRACE(set.count());
        UnifiedFactory::setInjectionWaitLimit(set);
        EXPECT_EQ(UnifiedFactory::getInjectionWaitLimit(), got);
    }
    UnifiedFactory::setInjectionWaitLimit(milliseconds(0));
}

TEST_F(ConcurrentLookupTest, ALookupThroughACycleOfInjectionsAnswersAtOnce) {
    auto a = factory->getService(gatedinjection::kCycleAServiceId);
    EXPECT_NE(a, nullptr);
    std::lock_guard<std::mutex> lock(control->mutex);
    EXPECT_EQ(control->cycleARuns, 1);
    EXPECT_EQ(control->cycleBRuns, 1);
    EXPECT_TRUE(control->cycleAFoundB);
    // CycleA was still being injected on this thread: the lookup answered what was registered.
    EXPECT_FALSE(control->cycleBFoundA);
    for (unsigned int id : {gatedinjection::kCycleAServiceId, gatedinjection::kCycleBServiceId})
        EXPECT_EQ(factory->getLibraryRecord(id)->loadState(), LibraryLoadState::Injected);
}

}  // namespace
