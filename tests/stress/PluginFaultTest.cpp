// Plug-in faults: misbehaving libraries and hostile manifests. The host goes on, and every
// failure is in the log with its cause.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ResourcesFolder.h"
#include "framework/LibraryRecord.h"
#include "framework/ServiceFactoryImpl.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"

using plexatest::manifest;
using PlexaUnified::ServiceFactory;
using PlexaUnified::ServiceFactoryImpl;
using PlexaUnified::UnifiedFactory;

namespace {

// Fills a temporary resources folder with plug-in libraries and manifests, lets a factory scan it,
// and then looks services up by id or name. The order matters: the folder has to be complete
// before the factory is initialised, and a library is loaded only when one of its services is
// asked for. Results are judged twice, by what the lookup returns and by what the captured log
// says. Ids written into the manifests are the link between the prepared folders and the later
// lookups.
std::string serviceList(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string body = "<services>";
    for (const auto& [name, id] : entries)
        body += "<service name=\"" + name + "\" id=\"" + id + "\"/>";
    return body + "</services>";
}

class PluginFaultTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, also after a fatal assertion, so the factories are
    // reset while the log capture and the library files still exist. A test may set just one of
    // the two pointers, hence both checks.
    void TearDown() override {
        if (factory)
            factory->Reset();
        if (client)
            client->getUnifiedFactory()->Reset();
    }
    // A library folder whose library file is the FaultEntries library under the name `sub`,
    // and whose manifest names the entry "Inject" + `name`.
    void addEntriesLibrary(const std::string& sub, const std::string& name,
                           const std::string& body) {
        // The folder and the entry are named separately, so a test can choose them independently:
        // "A_Many" holds the entry for "FaultGood".
        resources.linkLibrary(sub, sub, FAULT_ENTRIES_PLUGIN);
        resources.writeManifest(sub, manifest(name, sub, body));
    }
    // Rebuilds the path as the loader logs it: for "FaultNoEntry" it ends in
    // "/FaultNoEntry/FaultNoEntry.so".
    std::string libraryPath(const std::string& sub) const {
        return resources.services() + "/" + sub + "/" + sub + ".so";
    }
    void init() {
        factory = std::make_shared<UnifiedFactory>();
        factory->Init();
    }

    // Debug level matters for the checks that a text is absent: with a higher level the text could
    // be missing merely because it was filtered out. Declared first, the capture is destroyed
    // last, after the factories and the folder.
    plexatest::LogCapture log{
        {{"library-loader", PLEXA_LOG_LEVEL_DEBUG}, {"unified-factory", PLEXA_LOG_LEVEL_DEBUG}}};
    plexatest::ResourcesFolder resources;
    std::shared_ptr<UnifiedFactory> factory;
    std::shared_ptr<ServiceFactoryImpl> client;  // built by its first lookup
};

TEST_F(PluginFaultTest, MisbehavingLibrariesAreLoggedWithTheirCauseAndTheHostGoesOn) {
    struct Row {
        std::string label;
        unsigned int id;
        std::vector<std::string> expected;  // entries containing these texts must be logged
        std::vector<std::string> absent;    // and none containing these
    };
    addEntriesLibrary("FaultThrowing", "FaultThrowing", serviceList({{"Thrown", "801"}}));
    addEntriesLibrary("FaultUnified", "FaultUnified", serviceList({{"Unified", "802"}}));
    addEntriesLibrary("FaultSilent", "FaultSilent", serviceList({{"Silent", "803"}}));
    addEntriesLibrary("FaultNoEntry", "FaultNoEntry", serviceList({{"NoEntry", "804"}}));
    // 200 bytes are more than an ELF header needs, but they lack its magic number. The loader
    // therefore complains about the header and not about a file that is too short.
    resources.writeFile("FaultNotALibrary", "FaultNotALibrary.so", std::string(200, 'Z'));
    resources.writeManifest("FaultNotALibrary", manifest("FaultNotALibrary", "FaultNotALibrary",
                                                         serviceList({{"NotALibrary", "805"}})));
    resources.linkLibrary("FaultMissingDependency", "FaultMissingDependency",
                          FAULT_MISSING_DEPENDENCY_PLUGIN);
    resources.writeManifest("FaultMissingDependency",
                            manifest("FaultMissingDependency", "FaultMissingDependency",
                                     serviceList({{"MissingDependency", "806"}})));
    addEntriesLibrary("FaultGood", "FaultGood", serviceList({{"GoodService", "920"}}));
    init();

    // The texts are matched as parts of log entries. "Injection for FaultNoEntry" in the absent
    // list thus rules out the commencing, completed and failed messages at once, while the load
    // itself must be reported as completed.
    const Row rows[] = {
        {"an entry that throws a non-standard exception",
         801,
         {"Commencing Injection for FaultThrowing",
          "Injection for FaultThrowing failed: unknown exception"},
         {"Completed Injection for FaultThrowing"}},
        {"an entry that throws a framework exception",
         802,
         {"Injection for FaultUnified failed: An illegal attempt to access the plug-in's own "
          "state was made from a non dispatcher thread"},
         {"Completed Injection for FaultUnified"}},
        {"an entry that registers nothing",
         803,
         {"Commencing Injection for FaultSilent", "Completed Injection for FaultSilent"},
         {}},
        {"a library without the entry",
         804,
         {"Completed Loading Services Library " + libraryPath("FaultNoEntry")},
         {"Injection for FaultNoEntry"}},
        {"a file that is not a library",
         805,
         {"Could not load Services Library " + libraryPath("FaultNotALibrary") + ", last error: ",
          "invalid ELF header"},
         {"Completed Loading Services Library " + libraryPath("FaultNotALibrary")}},
        {"a library that depends on a missing library",
         806,
         {"Could not load Services Library " + libraryPath("FaultMissingDependency") +
              ", last error: ",
          "libFaultGhost.so: cannot open shared object file"},
         {"Completed Loading Services Library " + libraryPath("FaultMissingDependency")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Drops what the scan and the earlier rows logged, so each count below belongs to this
        // lookup and the load it triggers.
        log.clear();
        // Null is expected in every row, even for the silent entry whose injection completes,
        // because nothing was registered under the id.
        EXPECT_EQ(factory->getService(row.id), nullptr);
        for (const auto& text : row.expected)
            EXPECT_GE(log.countContaining(text), 1u) << text;
        for (const auto& text : row.absent)
            EXPECT_EQ(log.countContaining(text), 0u) << text;
        // Applies to the load failures; in rows without a "last error" entry this loop checks
        // nothing.
        for (const auto& entry : log.entries()) {
            if (entry.message.find("last error: ") != std::string::npos) {
                EXPECT_EQ(entry.level, PLEXA_LOG_LEVEL_ERROR);
            }
        }
    }
    // After all of them the host still loads and serves a sound library.
    auto good = factory->getService(920u);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->getServiceName(), "GoodService");
}

TEST_F(PluginFaultTest, HostileManifestsAreRefusedOrReadAndTheScanGoesOn) {
    // 100 000 service entries (about 4 MB, so with the manifest size limit raised to its
    // largest): all read, the last one found.
    struct SizeLimit {
        // The limit is set through a static function and so is shared by all factories. The
        // destructor sets it back to 0 at the end of the test, also when a fatal assertion leaves
        // early, so the raised limit does not carry over into later tests.
        SizeLimit() { UnifiedFactory::setManifestSizeLimit(16 * 1024 * 1024); }
        ~SizeLimit() { UnifiedFactory::setManifestSizeLimit(0); }
    } raised;
    std::string many = "<services>";
    // Names run from S0 to S99999 and ids from 200000 to 299999, which keeps them clear of the
    // other ids in this test.
    for (int i = 0; i < 100000; ++i)
        many += "<service name=\"S" + std::to_string(i) + "\" id=\"" + std::to_string(200000 + i) +
                "\"/>";
    many += "</services>";
    addEntriesLibrary("A_Many", "FaultGood", many);
    // Nested 10 000 elements deep below the root, after a sound name and path.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<n>";
    for (int i = 0; i < 10000; ++i)
        deep += "</n>";
    resources.writeManifest("B_Deep",
                            manifest("B_Deep", "B_Deep", serviceList({{"Deep", "850"}}) + deep));
    // The manifest is a folder, or a link to nothing.
    std::filesystem::create_directories(resources.manifestPath("C_Folder"));
    // Creates the folder without a manifest, because the link made next needs an existing parent.
    // Its target, nowhere.xml, is never created.
    resources.folder("D_BrokenLink");
    std::filesystem::create_symlink(resources.services() + "/nowhere.xml",
                                    resources.manifestPath("D_BrokenLink"));
    // A manifest after all of them is still read.
    addEntriesLibrary("E_Ids", "FaultIds",
                      serviceList({{"WideIdService", "-5"}, {"OtherIdService", "4294967396"}}));
    init();

    const std::string deepPath = resources.manifestPath("B_Deep");
    // Adds two outcomes that exclude each other. Refused gives 1 + 0 and read gives 0 + 1; a sum
    // of 0 would mean the manifest vanished silently, and 2 that it was refused and still
    // recorded.
    EXPECT_EQ(log.count("No library specified in Services Library Manifest " + deepPath) +
                  (factory->getLibraryRecord(850u) == nullptr ? 0u : 1u),
              1u)
        << "a deep manifest is either refused or read, never both";
    EXPECT_EQ(log.count("No library specified in Services Library Manifest " +
                        resources.manifestPath("C_Folder")),
              1u);
    // The link itself is there, but its missing target makes the manifest count as not existing,
    // unlike the folder above, which exists and yields no library.
    EXPECT_EQ(log.count("File: " + resources.manifestPath("D_BrokenLink") + " doesn't exists"), 1u);

    // 299999 is 200000 + 99999, the last entry written. The record keeps the names with "class "
    // in front.
    auto manyRecord = factory->getLibraryRecord(299999u);
    ASSERT_NE(manyRecord, nullptr);
    EXPECT_EQ(manyRecord->serviceIds.size(), 100000u);
    EXPECT_EQ(manyRecord->serviceNames.back(), "class S99999");

    // Negative ids and ids beyond 2^32 are taken modulo 2^32, and find what the library
    // registered under those values.
    auto wide = factory->getService(4294967291u);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getServiceName(), "WideIdService");
    ASSERT_NE(factory->getService(100u), nullptr);
    // The largest 32-bit id, which -1 would turn into, is in no manifest. The log must print it as
    // an unsigned number.
    EXPECT_EQ(factory->getService(4294967295u), nullptr);
    EXPECT_GE(log.count("Unable to find service matching the name 4294967295"), 1u);
}

TEST_F(PluginFaultTest, NamesWithSpacesAndNonAsciiBytesAreKeptByteForByte) {
    // A hex escape takes in every hex digit that follows, so the letters "ced" after \xa4 have to
    // be escaped as well. The text reads "Fault Späced ü".
    const std::string folder = "Fault Sp\xc3\xa4\x63\x65\x64 \xc3\xbc";
    const std::string serviceName = "Sp\xc3\xa4\x63\x65\x64 Service \xc3\xbc";
    resources.linkLibrary(folder, folder, FAULT_ENTRIES_PLUGIN);
    // The plain name "FaultNames" selects the entry in the library, so the special bytes are
    // confined to the folder, the file and the service name.
    resources.writeManifest(folder,
                            manifest("FaultNames", folder, serviceList({{serviceName, "910"}})));
    // There is no init call here: the factory behind the client is built by the first lookup,
    // which is why the folder is filled beforehand.
    client = std::make_shared<ServiceFactoryImpl>();
    ServiceFactory& host = *client;  // where getService(name) is public
    auto service = host.getService(serviceName);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->getServiceName(), serviceName);
    EXPECT_EQ(log.count("Completed Loading Services Library " + resources.services() + "/" +
                        folder + "/" + folder + ".so"),
              1u);
    // Letter case and the bytes count: a near name finds nothing.
    EXPECT_EQ(host.getService("sp\xc3\xa4\x63\x65\x64 Service \xc3\xbc"), nullptr);
    // One trailing space is enough to miss, so names are not trimmed before they are compared.
    EXPECT_EQ(host.getService(serviceName + " "), nullptr);
}

}  // namespace
