// The unified factory as feature-set adapter: forwarding, refusals and their log entries.
#include <gtest/gtest.h>

#include "FactoryProbe/FactoryProbe.h"
#include "FactoryTestSupport.h"
#include "LogCapture.h"
#include "framework/FeatureSet.h"
#include "framework/FeatureSetAdapter.h"
#include "framework/UnifiedFactory.h"

using PlexaUnified::UnifiedFactory;

namespace {

// Checks how the factory passes feature-set calls on to a plug-in's adapter, and when it refuses
// to. Each test starts from a fresh factory over a resources folder holding the probe plug-in,
// makes calls by id, and then compares two records: the probe's own call counts and the captured
// log. Three ids cover the cases: one provisioned, one that leads to the same object but is not
// provisioned, and one that no manifest lists.
constexpr unsigned int kProvisioned = factoryprobe::kFeatureSetId;
constexpr unsigned int kUnprovisioned = factoryprobe::kAliasFeatureSetId;
constexpr unsigned int kUnknown = 999;

class FeatureSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        factorytest::addProbePlugin(resources);
        factory = std::make_shared<UnifiedFactory>();
        factory->Init();
    }
    // Also runs after the test that has already called Reset, so a second Reset has to be
    // harmless.
    void TearDown() override { factory->Reset(); }

    // The plug-in's feature-set object, reached across the plug-in boundary by dynamic_cast.
    factoryprobe::ProbeFeatures& probe() {
        // Reads the registry directly, so the library must have been loaded by an earlier factory
        // call; otherwise the lookup finds nothing and this throws.
        auto featureSet = factory->getFeatureSetRegistry()->get(kProvisioned);
        auto* features = dynamic_cast<factoryprobe::ProbeFeatures*>(featureSet.get());
        if (features == nullptr)
            throw std::runtime_error("probe feature set not registered");
        return *features;
    }
    UnifiedFactory::ServiceEvents events() {
        return std::make_shared<std::vector<std::shared_ptr<PlexaUnified::ServiceEvent>>>();
    }

    // Members are destroyed in reverse order, so the factory goes before the folder its libraries
    // were laid out in, and the log capture goes last.
    plexatest::LogCapture log;
    factorytest::ResourcesFolder resources;
    std::shared_ptr<UnifiedFactory> factory;
};

TEST_F(FeatureSetTest, TheFirstQueryLoadsTheLibraryAndFindsTheAdapter) {
    EXPECT_TRUE(factory->IsFeatureSetProvisioned(kProvisioned));
    EXPECT_EQ(log.count("Commencing Injection for FactoryProbe"), 1u);
    auto adapter = factory->getFeatureSetAdapter(kProvisioned);
    ASSERT_NE(adapter, nullptr);
    // Both names and ids lead to the one object, cast from FeatureSet to FeatureSetAdapter.
    EXPECT_EQ(factory->getFeatureSetAdapter(kUnprovisioned), adapter);
    // Still 1 after a lookup by the second id: the library is injected once, not once per id.
    EXPECT_EQ(log.count("Commencing Injection for FactoryProbe"), 1u);
}

TEST_F(FeatureSetTest, AnUnknownIdIsRefusedWithoutCallingAnything) {
    factory->StartFeatureSet(kUnknown, events());
    EXPECT_EQ(log.count("Unable to find feature set matching the ID: 999"), 1u);
    EXPECT_EQ(log.count("Cannot Start Feature Set 999 on provider as its not provisioned"), 1u);
    EXPECT_FALSE(factory->IsFeatureSetStarted(kUnknown));
    EXPECT_FALSE(factory->IsFeatureSetProvisioned(kUnknown));
    EXPECT_TRUE(factory->GetFeatureSetDependencies(kUnknown).empty());
    factory->StopFeatureSet(kUnknown, events());
    EXPECT_EQ(log.count("Cannot Stop Feature 999 on provider as its not provisioned"), 1u);
    // An id that no manifest lists must not cause any library to be loaded.
    EXPECT_EQ(log.countContaining("Commencing Loading Services Library"), 0u);
}

TEST_F(FeatureSetTest, AnUnprovisionedSetIsNotStartedStoppedOrAskedForDependencies) {
    EXPECT_TRUE(factory->GetFeatureSetDependencies(kUnprovisioned).empty());
    factory->StartFeatureSet(kUnprovisioned, events());
    factory->StopFeatureSet(kUnprovisioned, events());
    EXPECT_EQ(log.count("Cannot Start Feature Set 202 on provider as its not provisioned"), 1u);
    EXPECT_EQ(log.count("Cannot Stop Feature 202 on provider as its not provisioned"), 1u);
    // The refusals are decided in the factory: the log names id 202, and the shared adapter object
    // saw none of the three calls.
    EXPECT_EQ(probe().calls("Dependencies"), 0);
    EXPECT_EQ(probe().calls("Start"), 0);
    EXPECT_EQ(probe().calls("Stop"), 0);
}

TEST_F(FeatureSetTest, StartAndStopAreForwardedWithTheEventListUnchanged) {
    EXPECT_EQ(factory->GetFeatureSetDependencies(kProvisioned), (std::vector<unsigned int>{7, 8}));

    // Stopping a set that is not started calls nothing on the adapter.
    factory->StopFeatureSet(kProvisioned, events());
    EXPECT_EQ(probe().calls("Stop"), 0);
    // This refusal differs from the one for an unprovisioned set: it says "Feature Set" and gives
    // "not started" as the reason.
    EXPECT_EQ(log.count("Cannot Stop Feature Set 201 on provider as its not started"), 1u);

    auto startEvents = events();
    factory->StartFeatureSet(kProvisioned, startEvents);
    factory->StartFeatureSet(kProvisioned, startEvents);
    // A second start is forwarded too; the factory does not filter out a set that is already
    // started.
    EXPECT_EQ(probe().calls("Start"), 2);
    // Compares shared pointers, so the adapter must have received the very same list, not an equal
    // copy.
    EXPECT_EQ(probe().lastEvents(), startEvents);
    EXPECT_EQ(log.count("Starting Feature Set 201 on provider"), 2u);
    EXPECT_TRUE(factory->IsFeatureSetStarted(kProvisioned));

    auto stopEvents = events();
    factory->StopFeatureSet(kProvisioned, stopEvents);
    EXPECT_EQ(probe().calls("Stop"), 1);
    EXPECT_EQ(probe().lastEvents(), stopEvents);
    EXPECT_EQ(log.count("Stopping Feature Set 201 on provider"), 1u);
    EXPECT_FALSE(factory->IsFeatureSetStarted(kProvisioned));
}

TEST_F(FeatureSetTest, DestroyCallsEachDistinctAdapterOnce) {
    ASSERT_NE(factory->getFeatureSetAdapter(kProvisioned), nullptr);
    // Taken before Destroy so that the same object's counts can be read throughout the test.
    factoryprobe::ProbeFeatures& features = probe();
    factory->Destroy();
    // Two ids lead to this one object, so a loop over ids without removing duplicates would give 2
    // here.
    EXPECT_EQ(features.calls("Destroy"), 1);
    // Destroy empties nothing; Reset destroys again and then empties.
    EXPECT_NE(factory->getFeatureSetRegistry()->get(kUnprovisioned), nullptr);
    // Reset empties the registry, so this reference keeps the object alive; without it `features`
    // could dangle in the next check.
    auto keepAlive = factory->getFeatureSetRegistry()->get(kProvisioned);
    factory->Reset();
    // One call came from Destroy above and one from Reset.
    EXPECT_EQ(features.calls("Destroy"), 2);
    EXPECT_EQ(factory->getFeatureSetRegistry()->get(kProvisioned), nullptr);
    EXPECT_EQ(factory->getFeatureSetAdapter(kProvisioned), nullptr);
}

TEST_F(FeatureSetTest, LogEntriesNameTheFactoryOperation) {
    // Start has to come first, as stopping a set that is not started logs a refusal instead of the
    // stop entry.
    factory->StartFeatureSet(kProvisioned, events());
    factory->StopFeatureSet(kProvisioned, events());
    for (const auto& entry : log.entries("unified-factory")) {
        if (entry.message.find("Feature") == std::string::npos)
            continue;
        // The search is case-sensitive: "Starting Feature Set 201" matches, while "Stopping
        // Feature Set 201" does not and is expected to come from StopFeatureSet.
        const bool start = entry.message.find("Start") != std::string::npos;
        EXPECT_EQ(entry.function, start ? "PlexaUnified::UnifiedFactory::StartFeatureSet"
                                        : "PlexaUnified::UnifiedFactory::StopFeatureSet");
        EXPECT_EQ(entry.file, "src/framework/UnifiedFactory");
    }
}

}  // namespace
