// ServiceFactory: the singleton, the exported entry GetFactory and the forwarding impl.
#include "framework/ServiceFactory.h"

#include <dlfcn.h>

#include <cwchar>
#include <thread>

#include <gtest/gtest.h>

#include "FactoryProbe/FactoryProbe.h"
#include "FactoryTestSupport.h"
#include "LogCapture.h"
#include "QueuedSignal.h"
#include "framework/GetFactory.h"
#include "framework/ServiceFactoryImpl.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedFactory.h"

using PlexaUnified::ServiceFactory;
using PlexaUnified::ServiceFactoryImpl;

namespace {

using GetFactoryEntry = void (*)(const wchar_t**, ServiceFactory**);

// The library is found from the address of getInstance, so no path is written into the test. The
// entry is then asked for by its plain name, which dlsym can only match when the symbol is
// exported with an unmangled name.
TEST(GetFactory, IsFoundByNameInTheFrameworkLibraryAndGivesTheSingleton) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&ServiceFactory::getInstance), &info), 0);
    // RTLD_NOLOAD gives a handle only for a library that is already in the process, so the entry
    // is taken from the copy this test is linked to. A second copy would have a singleton of its
    // own. The handle counts as one reference and is given back by dlclose at the end.
    void* framework = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(framework, nullptr) << info.dli_fname;
    auto entry = reinterpret_cast<GetFactoryEntry>(dlsym(framework, "GetFactory"));
    ASSERT_NE(entry, nullptr) << dlerror();

    const wchar_t* name1 = nullptr;
    const wchar_t* name2 = nullptr;
    ServiceFactory* factory1 = nullptr;
    ServiceFactory* factory2 = nullptr;
    entry(&name1, &factory1);
    entry(&name2, &factory2);
    ASSERT_NE(name1, nullptr);
    EXPECT_EQ(std::wcscmp(name1, L"OrvexServiceFactory"), 0);
    // Compares the pointers, not the text: both calls must hand out the same string storage.
    EXPECT_EQ(name1, name2);
    ASSERT_NE(factory1, nullptr);
    EXPECT_EQ(factory1, factory2);
    EXPECT_EQ(factory1, ServiceFactory::getInstance().get());
    EXPECT_EQ(ServiceFactory::getInstance(), ServiceFactory::getInstance());
    dlclose(framework);
}

// Each test makes its own ServiceFactoryImpl instead of using the singleton, and the probe plug-in
// is put in place before the first lookup.
class ServiceFactoryImplTest : public ::testing::Test {
protected:
    void SetUp() override { factorytest::addProbePlugin(resources); }
    // Asking for the unified factory only when a test has used it keeps teardown from building one
    // just to reset it.
    void TearDown() override {
        if (built)
            impl->getUnifiedFactory()->Reset();
    }
    // Through the client's interface, where getService(name) is public.
    ServiceFactory& client() {
        built = true;
        return *impl;
    }

    // Members are constructed in this order and destroyed in reverse, so the capture is in place
    // before impl exists and outlives it.
    plexatest::LogCapture log;
    factorytest::ResourcesFolder resources;
    std::shared_ptr<ServiceFactoryImpl> impl = std::make_shared<ServiceFactoryImpl>();
    // Set by client(), and by hand in the tests that call getUnifiedFactory() first.
    bool built = false;
};

// Init logs "Initializing" under unified-factory, so two empty logs show that reset() did not
// build a factory merely to empty it.
TEST_F(ServiceFactoryImplTest, ResetBeforeAnyCallBuildsNothing) {
    impl->reset();
    EXPECT_TRUE(log.messages("unified-factory").empty());
    EXPECT_TRUE(log.messages("library-loader").empty());
}

TEST_F(ServiceFactoryImplTest, TheFirstLookupBuildsAndInitialisesTheFactoryThenFindsByName) {
    auto service = client().getService("ProbeService");
    ASSERT_NE(service, nullptr);
    const std::vector<std::string> start = {"Initializing", "Initialized"};
    auto factoryLog = log.messages("unified-factory");
    // Asserted first because begin() + 2 would run past the end of a shorter log. Only the first
    // two messages are compared, since others may follow them.
    ASSERT_GE(factoryLog.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(factoryLog.begin(), factoryLog.begin() + 2), start);
    EXPECT_NE(dynamic_cast<factoryprobe::ProbeService*>(service.get()), nullptr);
    // The prefixed key, the bare name and the id find the same object.
    EXPECT_EQ(client().getService("class ProbeService"), service);
    EXPECT_EQ(client().getService(factoryprobe::kServiceId), service);
    // One injection has served all the lookups above, whichever key they used.
    EXPECT_EQ(log.count("Commencing Injection for FactoryProbe"), 1u);
    // The building thread is the dispatcher thread.
    EXPECT_TRUE(impl->getUnifiedFactory()->getServicesDispatcher()->checkForUpdateAccess());

    EXPECT_EQ(client().getService("Nope"), nullptr);
    // The message shows the key that was searched: the bare "Nope" had become "class Nope".
    EXPECT_EQ(log.count("Unable to find service matching the name: class Nope"), 1u);
}

// The second name misses the registry and gets as far as the loader, which stops there because the
// library for that name is loaded. The lookup ends empty and the count of loads stays at one.
TEST_F(ServiceFactoryImplTest, AnAlreadyLoadedLibraryIsNotLoadedAgainForAnotherName) {
    // The fixture's capture names no levels, so this one asks for the loader's debug messages.
    plexatest::LogCapture debug{{{"library-loader", PLEXA_LOG_LEVEL_DEBUG}}};
    ASSERT_NE(client().getService("ProbeService"), nullptr);
    EXPECT_EQ(client().getService("UnregisteredService"), nullptr);
    EXPECT_EQ(debug.count("The service class UnregisteredService is already loaded"), 1u);
    EXPECT_EQ(debug.countContaining("Commencing Loading Services Library"), 1u);
}

TEST_F(ServiceFactoryImplTest, ResetKeepsTheFactoryEmptiesItAndInitialisesAgain) {
    built = true;
    auto unified = impl->getUnifiedFactory();
    auto service = client().getService(factoryprobe::kServiceId);
    ASSERT_NE(service, nullptr);
    impl->reset();
    EXPECT_EQ(impl->getUnifiedFactory(), unified);
    EXPECT_EQ(log.count("Reset complete"), 1u);
    // Once when the factory was built and once more from reset().
    EXPECT_EQ(log.count("Initialized"), 2u);
    auto again = client().getService(factoryprobe::kServiceId);
    ASSERT_NE(again, nullptr);
    // The old service is still held here, so the new one cannot have been given its address and
    // unequal pointers prove a new object.
    EXPECT_NE(again, service);
}

// Unlike a plain Reset of the unified factory, which drops queued tasks, resetForTest runs them
// before it resets.
TEST_F(ServiceFactoryImplTest, ResetForTestRunsWhatIsQueuedThenResets) {
    built = true;
    auto dispatcher = impl->getUnifiedFactory()->getServicesDispatcher();
    bool ran = false;
    dispatcher->enqueue([&] { ran = true; }, "queued before the reset", false);
    impl->resetForTest();
    EXPECT_TRUE(ran);
    EXPECT_EQ(dispatcher->getQueueSize(), 0);
    EXPECT_EQ(log.count("Reset complete"), 1u);
    EXPECT_EQ(log.count("Initialized"), 2u);
}

// The pump builds the factory and leaves nothing queued, so this covers the reset with no task to
// run.
TEST_F(ServiceFactoryImplTest, ResetForTestOnAnEmptyQueueResets) {
    client().pumpAllDispatcherTasks();
    impl->resetForTest();
    EXPECT_EQ(log.count("Resetting"), 1u);
    EXPECT_EQ(log.count("Reset complete"), 1u);
}

TEST_F(ServiceFactoryImplTest, DispatcherOperationsReachTheServicesDispatcher) {
    auto queued = std::make_shared<plexatest::QueuedSignal>();
    client().setDispatcherCallback(queued);
    auto dispatcher = impl->getUnifiedFactory()->getServicesDispatcher();
    int runs = 0;
    dispatcher->enqueue([&] { ++runs; }, "first", false);
    dispatcher->enqueue([&] { ++runs; }, "second", false);
    EXPECT_TRUE(queued->waitFor(2));
    client().waitForDispatcherTask(0L);
    // Takes exactly one of the two queued tasks, so runs goes to 1; pumpAllDispatcherTasks then
    // runs the other and makes it 2.
    client().pumpNextDispatcherTask();
    EXPECT_EQ(runs, 1);
    client().pumpAllDispatcherTasks();
    EXPECT_EQ(runs, 2);
    client().setDispatcherCallback(nullptr);

    // The dispatcher belongs to whichever thread last called resetDispatcherThread. After the
    // pumper's call this thread has no access, and its own call takes it back. The join comes
    // first so that the order of the two calls is certain.
    std::thread pumper([&] { impl->resetDispatcherThread(); });
    pumper.join();
    EXPECT_FALSE(dispatcher->checkForUpdateAccess());
    client().resetDispatcherThread();
    EXPECT_TRUE(dispatcher->checkForUpdateAccess());
}

}  // namespace
