// UnifiedFactory: lookups that load plug-ins on demand, the dispatcher hand-off, Reset/Init.
#include "framework/UnifiedFactory.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "FactoryProbe/FactoryProbe.h"
#include "FactoryTestSupport.h"
#include "LogCapture.h"
#include "QueuedSignal.h"
#include "framework/IDataPersistor.h"
#include "framework/LibraryRecord.h"
#include "framework/ResourceMonitor.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedService.h"

using factorytest::manifest;
using PlexaUnified::UnifiedFactory;

namespace {

// Fixture for a factory over a resources folder that already holds the probe plug-in. A test first
// writes any further manifests, then calls makeFactory(), because Init is what reads them;
// libraries are loaded later, by the first lookup that needs them. The thread that makes the
// factory is its dispatcher thread, so lookups on the test's own thread load directly.
class UnifiedFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { factorytest::addProbePlugin(resources); }
    void TearDown() override {
        if (factory)
            factory->Reset();  // breaks the loader's and monitor's cycles
    }
    // The factory must be owned by a shared_ptr before Init runs, or Init throws
    // std::bad_weak_ptr. Keeping it in the member lets TearDown reset it.
    std::shared_ptr<UnifiedFactory> makeFactory() {
        factory = std::make_shared<UnifiedFactory>();
        factory->Init();
        return factory;
    }
    // The path as the loader logs it: services folder, plug-in subfolder, library file.
    std::string probeLibraryPath() const {
        return resources.services() + "/FactoryProbe/FactoryProbe.so";
    }

    // Both loggers are captured at debug level, since the tests follow the steps of a lookup
    // through its messages.
    plexatest::LogCapture log{
        {{"library-loader", PLEXA_LOG_LEVEL_DEBUG}, {"unified-factory", PLEXA_LOG_LEVEL_DEBUG}}};
    factorytest::ResourcesFolder resources;
    std::shared_ptr<UnifiedFactory> factory;
};

// The second Init logs its own start and end but does not scan the manifests again. A record with
// a null module stands for a library that is known and not yet loaded.
TEST_F(UnifiedFactoryTest, InitReadsManifestsButLoadsNothing) {
    makeFactory();
    factory->Init();
    EXPECT_EQ(log.count("Initializing"), 2u);
    EXPECT_EQ(log.count("Initialized"), 2u);
    EXPECT_EQ(log.count("Commencing Zephel Library Loading"), 1u);
    EXPECT_EQ(log.countContaining("Commencing Loading Services Library"), 0u);
    ASSERT_NE(factory->getLibraryRecord(factoryprobe::kServiceId), nullptr);
    EXPECT_EQ(factory->getLibraryRecord(factoryprobe::kServiceId)->module, nullptr);
}

TEST_F(UnifiedFactoryTest, GetServiceByIdLoadsTheLibraryOnceAndReturnsWhatItRegistered) {
    makeFactory();
    auto service = factory->getService(factoryprobe::kServiceId);
    ASSERT_NE(service, nullptr);
    // The object was made in a plug-in loaded RTLD_LOCAL and is cast here.
    auto* probe = dynamic_cast<factoryprobe::ProbeService*>(service.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->getServiceId(), factoryprobe::kServiceId);
    // This thread made the factory, so the library's entry runs right here, without passing
    // through the queue.
    EXPECT_EQ(probe->injectionThread(), std::this_thread::get_id());
    EXPECT_EQ(log.count("Commencing Loading Services Library " + probeLibraryPath()), 1u);
    EXPECT_EQ(log.count("Completed Loading Services Library " + probeLibraryPath()), 1u);
    EXPECT_EQ(log.count("Commencing Injection for FactoryProbe"), 1u);
    EXPECT_EQ(log.count("Completed Injection for FactoryProbe"), 1u);
    EXPECT_EQ(log.count("Update access true"), 1u);

    // Answered from the registry: the load and injection counts checked below stay at one.
    EXPECT_EQ(factory->getService(factoryprobe::kServiceId), service);
    // Listed by the manifest, never registered: the loader finds the library loaded.
    EXPECT_EQ(factory->getService(103u), nullptr);
    EXPECT_EQ(log.count("The service 103 is already loaded"), 1u);
    EXPECT_EQ(log.count("Commencing Injection for FactoryProbe"), 1u);
    EXPECT_EQ(log.countContaining("Commencing Loading Services Library"), 1u);

    auto record = factory->getLibraryRecord(factoryprobe::kServiceId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "FactoryProbe");
    EXPECT_EQ(record->path, probeLibraryPath());
    // The same record had a null module before the first lookup.
    EXPECT_NE(record->module, nullptr);
}

// No manifest lists 999, so there is no library to try. The miss is not remembered either: each
// call searches again and logs again.
TEST_F(UnifiedFactoryTest, UnknownIdLogsAndReturnsEmptyEachTime) {
    makeFactory();
    EXPECT_EQ(factory->getService(999u), nullptr);
    EXPECT_EQ(factory->getService(999u), nullptr);
    EXPECT_EQ(log.count("Unable to find service matching the name 999"), 2u);
    EXPECT_EQ(log.countContaining("Commencing Loading Services Library"), 0u);
}

// The caller thread queues its request and blocks in getService until this thread, the dispatcher
// thread, pumps it. The library is therefore loaded and injected here, and the caller only
// receives the result.
TEST_F(UnifiedFactoryTest, LookupOnAnotherThreadIsLoadedOnTheDispatcherThread) {
    makeFactory();
    auto queued = std::make_shared<plexatest::QueuedSignal>();
    // Set before the caller starts, so that its request cannot be queued unnoticed.
    factory->getServicesDispatcher()->setDispatcherCallback(queued);

    std::promise<std::shared_ptr<PlexaUnified::UnifiedService>> found;
    auto result = found.get_future();
    std::thread caller([&] { found.set_value(factory->getService(factoryprobe::kServiceId)); });

    EXPECT_TRUE(queued->waitFor(1)) << "the lookup was not handed to the dispatcher";
    // Nothing is loaded until this thread pumps.
    EXPECT_EQ(log.countContaining("Commencing Loading Services Library"), 0u);
    factory->getServicesDispatcher()->pumpAll();
    // The wait has a limit so that a caller that stays blocked shows up as a failed expectation
    // instead of hanging the run.
    const bool done = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(done) << "the caller was not released by the pump";
    // One more pump gives a caller that is still waiting a chance to finish, because the join
    // below would otherwise block.
    if (!done)
        factory->getServicesDispatcher()->pumpAll();
    caller.join();
    factory->getServicesDispatcher()->setDispatcherCallback(nullptr);
    if (!done)
        return;

    auto service = result.get();
    ASSERT_NE(service, nullptr);
    auto* probe = dynamic_cast<factoryprobe::ProbeService*>(service.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->injectionThread(), std::this_thread::get_id());
    auto messages = log.messages("library-loader");
    auto offThread = std::find(messages.begin(), messages.end(), "Update access false");
    ASSERT_NE(offThread, messages.end());
    // The search starts at the "false" message, so it proves the order: first the check on the
    // calling thread, then the one on the dispatcher thread.
    EXPECT_NE(std::find(offThread, messages.end(), "Update access true"), messages.end());
}

// A request that is cleared from the queue must still release the thread waiting for it, and that
// thread gets an empty result, not an exception.
TEST_F(UnifiedFactoryTest, AHandedOverLookupDroppedFromTheQueueFindsNothing) {
    makeFactory();
    auto queued = std::make_shared<plexatest::QueuedSignal>();
    factory->getServicesDispatcher()->setDispatcherCallback(queued);
    std::promise<std::shared_ptr<PlexaUnified::UnifiedService>> found;
    auto result = found.get_future();
    std::thread caller([&] {
        // An exception leaving a std::thread's function ends the process, so it is carried over to
        // the test through the future.
        try {
            found.set_value(factory->getService(factoryprobe::kServiceId));
        } catch (...) {
            found.set_exception(std::current_exception());
        }
    });
    EXPECT_TRUE(queued->waitFor(1));
    factory->getServicesDispatcher()->clear();
    const bool done = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(done) << "the caller was not released when its request was dropped";
    if (!done)
        factory->getServicesDispatcher()->pumpAll();
    caller.join();
    factory->getServicesDispatcher()->setDispatcherCallback(nullptr);
    if (!done)
        return;
    // get() would rethrow an exception stored by the caller thread, so this line also shows that
    // the lookup ended normally.
    EXPECT_EQ(result.get(), nullptr);
    EXPECT_EQ(log.countContaining("was dropped before it ran"), 1u);
    EXPECT_EQ(log.countContaining("Commencing Loading Services Library"), 0u);
    // The library is still loaded on the next request.
    EXPECT_NE(factory->getService(factoryprobe::kServiceId), nullptr);
}

TEST_F(UnifiedFactoryTest, ResetEmptiesTheRegistriesAndInitInjectsAgainOnTheNextLookup) {
    makeFactory();
    auto first = factory->getService(factoryprobe::kServiceId);
    ASSERT_NE(first, nullptr);
    // Taken as a starting value, so the check after the second Init is for exactly one more
    // injection and not for a fixed number.
    const int injections = dynamic_cast<factoryprobe::ProbeService&>(*first).injectionCount();

    factory->Reset();
    EXPECT_EQ(log.count("Resetting"), 1u);
    EXPECT_EQ(log.count("Reset complete"), 1u);
    // Between Reset and Init the factory has neither services nor library records, so a lookup
    // finds nothing and starts no load. The load count below still stands at one, from before the
    // reset.
    EXPECT_EQ(factory->getService(factoryprobe::kServiceId), nullptr);
    EXPECT_EQ(factory->getLibraryRecord(factoryprobe::kServiceId), nullptr);
    EXPECT_EQ(factory->getResourceMonitor(), nullptr);
    EXPECT_EQ(log.countContaining("Commencing Loading Services Library"), 1u);

    factory->Init();
    auto second = factory->getService(factoryprobe::kServiceId);
    ASSERT_NE(second, nullptr);
    // The first service is still held, so different pointers mean a different object.
    EXPECT_NE(second, first);
    EXPECT_EQ(dynamic_cast<factoryprobe::ProbeService&>(*second).injectionCount(), injections + 1);
    // Init made new records with no module in them, so the loader goes through its load step a
    // second time.
    EXPECT_EQ(log.count("Commencing Loading Services Library " + probeLibraryPath()), 2u);
}

// Reset empties the services queue but keeps the dispatcher objects themselves, so pointers to
// them taken earlier remain the ones the factory uses.
TEST_F(UnifiedFactoryTest, ResetDropsQueuedServicesTasksButKeepsDispatchersAndPersistor) {
    // Only the identity of this object is checked, so its answers are fixed.
    class Persistor : public PlexaUnified::IDataPersistor {
    public:
        bool persistData(const std::string&, const std::string&) override { return true; }
        std::optional<std::string> retrieveData(const std::string&) override { return {}; }
    };
    makeFactory();
    auto persistor = std::make_shared<Persistor>();
    factory->setDataPersistor(persistor);
    auto dispatcher = factory->getServicesDispatcher();
    auto background = factory->getBackgroundDispatcher();
    bool ran = false;
    dispatcher->enqueue([&] { ran = true; }, "dropped", false);

    factory->Reset();
    EXPECT_EQ(dispatcher->getQueueSize(), 0);
    // Pumping after the reset shows that the task is gone and not merely waiting.
    dispatcher->pumpAll();
    EXPECT_FALSE(ran);
    EXPECT_EQ(factory->getServicesDispatcher(), dispatcher);
    EXPECT_EQ(factory->getBackgroundDispatcher(), background);
    EXPECT_EQ(factory->getDataPersistor(), persistor);
}

// The monitor gives back the factory that holds it, and the two keep each other alive until Reset
// drops the monitor.
TEST_F(UnifiedFactoryTest, InitMakesAResourceMonitorHoldingTheFactory) {
    makeFactory();
    auto monitor = factory->getResourceMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->getFactory(), factory);
}

// A stack object has no owning shared_ptr from which Init could obtain another. The fixture's own
// factory stays null in this test, which is why TearDown checks it.
TEST_F(UnifiedFactoryTest, InitOnAFactoryNotOwnedBySharedPtrThrowsBadWeakPtr) {
    UnifiedFactory unowned;
    EXPECT_THROW(unowned.Init(), std::bad_weak_ptr);
}

// The copy is never initialised, yet it finds the service because it uses the same registry,
// dispatcher and monitor. The authenticator names are copied by value: "Changed" under 5 in the
// copy leaves "Five" in the original.
TEST_F(UnifiedFactoryTest, ACopySharesTheRegistriesButNotTheAuthenticatorTables) {
    makeFactory();
    auto service = factory->getService(factoryprobe::kServiceId);
    ASSERT_NE(service, nullptr);
    factory->setAuthenticatorName(5, "Five");
    auto copy = std::make_shared<UnifiedFactory>(*factory);
    EXPECT_EQ(copy->getService(factoryprobe::kServiceId), service);
    EXPECT_EQ(copy->getServicesDispatcher(), factory->getServicesDispatcher());
    EXPECT_EQ(copy->getResourceMonitor(), factory->getResourceMonitor());
    copy->setAuthenticatorName(5, "Changed");
    EXPECT_EQ(factory->getAuthenticatorName(5), "Five");
    EXPECT_EQ(copy->getAuthenticatorName(5), "Changed");
}

// The plug-in registers service 301 and then throws. The loader logs the exception's text in place
// of the "Completed" message, the registration stays usable, and a later lookup still loads the
// probe library.
TEST_F(UnifiedFactoryTest, AThrowingEntryKeepsWhatItRegisteredAndLoadingGoesOn) {
    resources.linkLibrary("FactoryThrowing", "FactoryThrowing", FACTORY_THROWING_PLUGIN);
    resources.writeManifest(
        "FactoryThrowing",
        manifest("FactoryThrowing", "FactoryThrowing",
                 "<services><service name=\"PartialService\" id=\"301\"/></services>"));
    // Called after the new manifest is written, because a second Init would not scan the folder
    // again.
    makeFactory();
    auto partial = factory->getService(301u);
    EXPECT_NE(partial, nullptr);
    EXPECT_EQ(log.count("Commencing Injection for FactoryThrowing"), 1u);
    EXPECT_EQ(log.count("Injection for FactoryThrowing failed: injection refused"), 1u);
    EXPECT_EQ(log.count("Completed Injection for FactoryThrowing"), 0u);
    EXPECT_NE(factory->getService(factoryprobe::kServiceId), nullptr);
}

TEST_F(UnifiedFactoryTest, ALibraryWithoutEntryStaysLoadedAndRegistersNothing) {
    // Another manifest name for the probe library: its entry "InjectSilent" does not exist.
    resources.linkLibrary("Silent", "Silent", FACTORY_PROBE_PLUGIN);
    resources.writeManifest(
        "Silent", manifest("Silent", "Silent",
                           "<services><service name=\"SilentService\" id=\"501\"/></services>"));
    makeFactory();
    EXPECT_EQ(factory->getService(501u), nullptr);
    EXPECT_EQ(log.countContaining("Completed Loading Services Library"), 1u);
    // The shared part of the start, completion and failure messages, so none of the three was
    // logged.
    EXPECT_EQ(log.countContaining("Injection for"), 0u);
    ASSERT_NE(factory->getLibraryRecord(501u), nullptr);
    EXPECT_NE(factory->getLibraryRecord(501u)->module, nullptr);
    // Since the module is set, the second lookup ends at "already loaded" and does not load again.
    // A library that failed to load is treated differently: its module stays null and each lookup
    // tries it anew.
    EXPECT_EQ(factory->getService(501u), nullptr);
    EXPECT_EQ(log.count("The service 501 is already loaded"), 1u);
}

// Covers a file that is no shared object and a file that does not exist. Both are listed in
// manifests, so their records exist, but the module stays null after each attempt.
TEST_F(UnifiedFactoryTest, ALibraryThatDoesNotLoadLogsTheSystemErrorAndIsTriedAgain) {
    struct Case {
        const char* label;
        bool writeFile;
    };
    const Case cases[] = {{"not a library", true}, {"missing file", false}};
    // Each case gets its own id and folder: 700 is Broken700 with a text file as its library, 701
    // is Broken701 with a manifest only.
    unsigned int id = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string sub = std::string("Broken") + std::to_string(id);
        if (c.writeFile)
            resources.writeFile(sub, sub + ".so", "this is not a shared object\n");
        resources.writeManifest(
            sub, manifest(sub, sub,
                          "<services><service id=\"" + std::to_string(id) + "\"/></services>"));
        ++id;
    }
    makeFactory();
    // Starts over so that the second loop meets the cases under the same ids.
    id = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string sub = std::string("Broken") + std::to_string(id);
        const std::string path = resources.services() + "/" + sub + "/" + sub + ".so";
        EXPECT_EQ(factory->getService(id), nullptr);
        // The repeated lookup is what makes the expected counts of attempts and failures two.
        EXPECT_EQ(factory->getService(id), nullptr);
        EXPECT_EQ(log.count("Commencing Loading Services Library " + path), 2u);
        const std::string prefix = "Could not load Services Library " + path + ", last error: ";
        size_t failures = 0;
        for (const auto& entry : log.entries("library-loader")) {
            // rfind with position 0 matches only at the start, so this skips messages that do not
            // begin with the prefix.
            if (entry.message.rfind(prefix, 0) != 0)
                continue;
            ++failures;
            EXPECT_EQ(entry.level, PLEXA_LOG_LEVEL_ERROR);
            // The prefix already contains the path, so the search begins behind it. Only the
            // system's own error text can then satisfy the check.
            EXPECT_NE(entry.message.find(path, prefix.size()), std::string::npos)
                << "dlerror text expected: " << entry.message;
        }
        EXPECT_EQ(failures, 2u);
        EXPECT_EQ(factory->getLibraryRecord(id)->module, nullptr);
        ++id;
    }
}

}  // namespace
