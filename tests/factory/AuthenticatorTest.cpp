// The unified factory's authenticator tables and the built-in provider table.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FactoryProbe/FactoryProbe.h"
#include "FactoryTestSupport.h"
#include "LogCapture.h"
#include "framework/Authenticator.h"
#include "framework/UnifiedFactory.h"

using PlexaUnified::UnifiedFactory;

namespace {

// Checks how the factory maps authenticator ids to objects, names and display names, when a lookup
// loads a plug-in library, and what it answers when nothing is found. The stub refuses every
// sign-in, since the tests need no more than an object whose pointer can be stored and compared.
// Each test gets a fresh factory, set up over a resources folder that holds the probe plug-in.
// Captured log entries serve as the evidence for loading: a lookup that should use the tables must
// leave no trace, and one that has to load must leave exactly one.
class StubAuthenticator : public PlexaUnified::Authenticator {
public:
    bool signIn(const std::string&, const plexa::SecureString&) override { return false; }
    void signOut(const std::string&) override {}
    bool isSignedIn(const std::string&) override { return false; }
};

class AuthenticatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe plug-in is put in the folder before Init(), so the factory starts with it in
        // place.
        factorytest::addProbePlugin(resources);
        factory = std::make_shared<UnifiedFactory>();
        factory->Init();
    }
    void TearDown() override { factory->Reset(); }

    // Members are destroyed in reverse order, so the factory goes first, while the folder and the
    // log capture still exist.
    plexatest::LogCapture log;
    factorytest::ResourcesFolder resources;
    std::shared_ptr<UnifiedFactory> factory;
};

TEST_F(AuthenticatorTest, TheProviderTableConvertsNamesAndIds) {
    struct Row {
        std::string name;
        unsigned int id;
        std::string nameOfId;  // what getDefaultAuthenticatorName(id) gives
    };
    // The mixed spellings show that names match without regard to case, while the way back gives
    // one fixed spelling: "kite" gives 1001, and 1001 gives "KITE".
    const Row rows[] = {
        {"HERON90", 1000, "HERON90"},
        {"kite", 1001, "KITE"},
        {"Owl", 1200, "OWL"},
        {"raven", 1201, "Raven"},
        {"STARLING", 1404, "Starling"},
        {"wren", 1500, "WREN"},
        {"EGRET", 1800, "EGRET"},
        {"finch", 1877, "Finch"},
        {"Plover", 2000, "PLOVER"},
        {"rail", 2100, "RAIL"},
        // One way only: the id 3000 has no default name.
        {"CRANE", 3000, "3000"},
        // Outside the table a decimal text passes through; anything else gives 0.
        {"42", 42, "42"},
        {"Dodo", 0, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(factory->getDefaultAuthenticatorId(row.name), row.id);
        EXPECT_EQ(factory->getDefaultAuthenticatorName(row.id), row.nameOfId);
    }
    // The provider table answers by itself; none of these lookups may start loading a library.
    EXPECT_EQ(log.countContaining("Commencing Loading"), 0u);
}

TEST_F(AuthenticatorTest, NameAndDisplayNameFallBackToTheIdAfterOneLoadAttempt) {
    auto stub = std::make_shared<StubAuthenticator>();
    // This overload supplies no names, so the name lookup below has to try a load, fails, and
    // falls back to "7".
    factory->setAuthenticator(7, stub);
    EXPECT_EQ(factory->getAuthenticator(7), stub);
    EXPECT_EQ(factory->getAuthenticatorName(7), "7");
    EXPECT_EQ(factory->getAuthenticatorDisplayName(7), "7");
    EXPECT_EQ(log.count("Unable to find authenticator matching the ID: 7"), 1u);
    EXPECT_EQ(factory->getAuthenticatorDisplayName(7), "7");
    // The count is still 1 after a name lookup and two display name lookups, so the failed attempt
    // is not repeated for either kind of name.
    EXPECT_EQ(log.count("Unable to find authenticator matching the ID: 7"), 1u);

    // An id nobody knows: one load attempt, then the stored decimal text.
    EXPECT_EQ(factory->getAuthenticatorName(77), "77");
    EXPECT_EQ(factory->getAuthenticatorName(77), "77");
    EXPECT_EQ(log.count("Unable to find authenticator matching the ID: 77"), 1u);
    EXPECT_EQ(factory->getAuthenticator(78), nullptr);
}

TEST_F(AuthenticatorTest, SettersReplaceEntriesWithoutLoading) {
    auto stub = std::make_shared<StubAuthenticator>();
    // With both names supplied there is nothing to look for, and the final check confirms that no
    // load was attempted.
    factory->setAuthenticator(9, "Nine", "Nine Chat", stub);
    EXPECT_EQ(factory->getAuthenticatorName(9), "Nine");
    EXPECT_EQ(factory->getAuthenticatorDisplayName(9), "Nine Chat");
    factory->setAuthenticator(9, stub);  // the name goes back to the id, the display name stays
    EXPECT_EQ(factory->getAuthenticatorName(9), "9");
    EXPECT_EQ(factory->getAuthenticatorDisplayName(9), "Nine Chat");
    factory->setAuthenticatorName(9, "Renamed");
    factory->setAuthenticatorDisplayName(9, "Shown");
    EXPECT_EQ(factory->getAuthenticatorName(9), "Renamed");
    EXPECT_EQ(factory->getAuthenticatorDisplayName(9), "Shown");
    EXPECT_EQ(log.countContaining("authenticator matching"), 0u);
}

TEST_F(AuthenticatorTest, ANameListedByAManifestLoadsItsLibrary) {
    // The manifest lists "Heron"; the name is matched ignoring case.
    EXPECT_EQ(factory->getAuthenticatorId("hERON"), factoryprobe::kAuthenticatorId);
    EXPECT_EQ(log.count("Commencing Injection for FactoryProbe"), 1u);
    // The load by name also filled the entries by id, so the injection count stays at 1 after
    // these lookups.
    EXPECT_NE(factory->getAuthenticator(factoryprobe::kAuthenticatorId), nullptr);
    EXPECT_EQ(factory->getAuthenticatorDisplayName(factoryprobe::kAuthenticatorId), "Heron Mail");
    EXPECT_EQ(log.count("Commencing Injection for FactoryProbe"), 1u);
}

TEST_F(AuthenticatorTest, AnIdListedByAManifestLoadsItsLibrary) {
    // The same library reached from the other side: the id lookup comes first, and the name is
    // then there without a second injection.
    EXPECT_NE(factory->getAuthenticator(factoryprobe::kAuthenticatorId), nullptr);
    EXPECT_EQ(factory->getAuthenticatorName(factoryprobe::kAuthenticatorId), "Heron");
    EXPECT_EQ(log.count("Commencing Injection for FactoryProbe"), 1u);
}

TEST_F(AuthenticatorTest, AnUnknownNameGivesZeroAndOneWarning) {
    EXPECT_EQ(factory->getAuthenticatorId("Nobody"), 0u);
    EXPECT_EQ(log.count("Unable to find authenticator matching the name: Nobody"), 1u);
    EXPECT_EQ(log.count("No AuthenticatorId found for Nobody"), 1u);
    // The loop would pass if nothing matched, so the count above is what proves the message was
    // logged; the loop then checks its level and origin.
    for (const auto& entry : log.entries("unified-factory")) {
        if (entry.message != "No AuthenticatorId found for Nobody")
            continue;
        EXPECT_EQ(entry.level, PLEXA_LOG_LEVEL_WARNING);
        EXPECT_EQ(entry.function, "PlexaUnified::UnifiedFactory::getAuthenticatorId");
    }
}

TEST_F(AuthenticatorTest, AnAuthenticatorUnderIdZeroIsFoundWithoutLoading) {
    // 0 is also the answer for an unknown name, so the result alone proves nothing here. The
    // absence of both "not found" messages shows that the entry was really matched.
    factory->setAuthenticator(0, "Zero", "Zero Chat", std::make_shared<StubAuthenticator>());
    log.clear();
    EXPECT_EQ(factory->getAuthenticatorId("zero"), 0u);
    EXPECT_EQ(log.countContaining("Unable to find authenticator"), 0u);
    EXPECT_EQ(log.countContaining("No AuthenticatorId found"), 0u);
}

TEST_F(AuthenticatorTest, TheTablesMayBeUsedFromSeveralThreadsAtOnce) {
    constexpr unsigned int kThreads = 4;
    constexpr unsigned int kPerThread = 50;
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (unsigned int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (unsigned int i = 0; i < kPerThread; ++i) {
                // Each thread gets its own block of 50 ids: thread 2 at step 3 uses 5103, and all
                // threads together cover 5000 to 5199. As no two threads share an id, each can
                // expect to read back exactly what it stored.
                const unsigned int id = 5000 + t * kPerThread + i;
                const std::string name = "Auth" + std::to_string(id);
                factory->setAuthenticator(id, name, name + " Chat",
                                          std::make_shared<StubAuthenticator>());
                if (factory->getAuthenticatorName(id) != name ||
                    factory->getAuthenticatorDisplayName(id) != name + " Chat" ||
                    factory->getAuthenticatorId(name) != id || !factory->getAuthenticator(id))
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // Looks at all 200 entries again from this thread, to catch one lost to another thread's later
    // insertion.
    for (unsigned int id = 5000; id < 5000 + kThreads * kPerThread; ++id)
        EXPECT_NE(factory->getAuthenticator(id), nullptr) << id;
}

TEST_F(AuthenticatorTest, ResetEmptiesTheTables) {
    factory->setAuthenticator(7, "Seven", "Seven Chat", std::make_shared<StubAuthenticator>());
    // Afterwards the object is gone and both names fall back to the decimal id, as for an id that
    // was never set.
    factory->Reset();
    EXPECT_EQ(factory->getAuthenticator(7), nullptr);
    EXPECT_EQ(factory->getAuthenticatorName(7), "7");
    EXPECT_EQ(factory->getAuthenticatorDisplayName(7), "7");
    // TearDown() calls Reset() again, so the factory is initialised once more to give it the usual
    // state.
    factory->Init();
}

}  // namespace
