// LibraryLoader: the scan of the services folder and the manifest format.
#include "framework/internal/LibraryLoader.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "FactoryTestSupport.h"
#include "LogCapture.h"
#include "TovikCoreUtils/SystemUtils.h"
#include "framework/LibraryRecord.h"
#include "framework/UnifiedFactory.h"

using factorytest::manifest;
using PlexaUnified::UnifiedFactory;

namespace {

class LibraryLoaderTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (factory)
            factory->Reset();
    }
    void init() {
        factory = std::make_shared<UnifiedFactory>();
        factory->Init();
    }
    std::string service(unsigned int id) {
        return "<services><service name=\"S" + std::to_string(id) + "\" id=\"" +
               std::to_string(id) + "\"/></services>";
    }

    plexatest::LogCapture log{{{"library-loader", PLEXA_LOG_LEVEL_DEBUG}}};
    factorytest::ResourcesFolder resources;
    std::shared_ptr<UnifiedFactory> factory;
};

TEST_F(LibraryLoaderTest, AnEmptyServicesFolderLogsTheScanAndReadsNothing) {
    init();
    const std::vector<std::string> expected = {
        "Commencing Zephel Library Loading",
        "Commencing Zephel Library Loading: " + resources.services(),
        "Completed Zephel Library Loading",
    };
    EXPECT_EQ(log.messages("library-loader"), expected);
}

TEST_F(LibraryLoaderTest, TheScanReportsEachBrokenManifestAndGoesOn) {
    resources.folder("A_NoManifest");
    resources.writeManifest("B_NameOnly", manifest("B", "", service(2)));
    resources.writeManifest("C_PathOnly", manifest("", "C", service(3)));
    resources.writeManifest("D_NotXml", "this is not xml at all");
    resources.writeManifest("E_EmptyElements",
                            "<library><name/><path/>" + service(5) + "</library>");
    resources.writeManifest("F_Good", manifest("F", "F", service(6)));
    // Exists, but cannot be read as a file.
    std::filesystem::create_directories(resources.manifestPath("G_ManifestIsAFolder"));
    init();

    auto scanOf = [&](const std::string& sub, std::vector<std::string> errors) {
        std::vector<std::string> lines = {
            "Commencing Zephel Library Loading: " + resources.services() + "/" + sub,
            "Processing file: " + resources.manifestPath(sub)};
        lines.insert(lines.end(), errors.begin(), errors.end());
        lines.push_back("Completed Processing");
        return lines;
    };
    auto noLibrary = [&](const std::string& sub) {
        return "No library specified in Services Library Manifest " + resources.manifestPath(sub);
    };
    std::vector<std::string> expected = {
        "Commencing Zephel Library Loading",
        "Commencing Zephel Library Loading: " + resources.services()};
    for (auto part : {
             scanOf("A_NoManifest",
                    {"File: " + resources.manifestPath("A_NoManifest") + " doesn't exists"}),
             scanOf("B_NameOnly", {noLibrary("B_NameOnly")}),
             scanOf("C_PathOnly", {noLibrary("C_PathOnly")}),
             scanOf("D_NotXml", {" ", noLibrary("D_NotXml")}),
             scanOf("E_EmptyElements", {noLibrary("E_EmptyElements")}),
             scanOf("F_Good", {}),
             scanOf("G_ManifestIsAFolder", {" ", noLibrary("G_ManifestIsAFolder")}),
         }) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    expected.push_back("Completed Zephel Library Loading");
    EXPECT_EQ(log.messages("library-loader"), expected);

    for (unsigned int dropped : {2u, 3u, 5u})
        EXPECT_EQ(factory->getLibraryRecord(dropped), nullptr);
    ASSERT_NE(factory->getLibraryRecord(6), nullptr);
    EXPECT_EQ(factory->getLibraryRecord(6)->name, "F");
    for (const auto& entry : log.entries("library-loader")) {
        const bool error = entry.message == " " || entry.message.rfind("No library", 0) == 0 ||
                           entry.message.rfind("File: ", 0) == 0;
        EXPECT_EQ(entry.level, error ? PLEXA_LOG_LEVEL_ERROR : PLEXA_LOG_LEVEL_INFO)
            << entry.message;
    }
}

TEST_F(LibraryLoaderTest, ARecordHoldsWhatTheManifestLists) {
    resources.writeManifest("Full", R"(<?xml version="1.0"?>
<anything>
  <!-- the root's name is not examined; comments, text and unknown elements are ignored -->
  <name>First</name>
  <name>Full</name>
  <Name>WrongCase</Name>
  <path>Lib</path>
  <services>
    <service name="Alpha" id="42" extra="ignored"/>
    <service name="" id=" +7"/>
    <service id="-1"/>
    <Service name="WrongCase" id="9"/>
    <service id="12abc"/>
  </services>
  <unknown><service name="Elsewhere" id="13"/></unknown>
  <services>
    <service name="Beta" id="abc"/>
    <service id="4294967297"/>
    <service id=""/>
  </services>
  <featuresets><featureset name="Meetings" id="40"/><featureset id="41"/></featuresets>
  <authenticators>
    <authenticator name="Raven" id="1201"/>
    <authenticator id="77"/>
  </authenticators>
  <authenticators><authenticator name="Owl &amp; Co"/></authenticators>
</anything>
)");
    init();
    auto record = factory->getLibraryRecord(42);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "Full");
    EXPECT_EQ(record->path, resources.services() + "/Full/Lib.so");
    EXPECT_EQ(record->serviceNames,
              (std::vector<std::string>{"class Alpha", "class ", "class Beta"}));
    // Ids read as atoi does, but numbers that do not fit are taken modulo 2^32.
    EXPECT_EQ(record->serviceIds, (std::vector<unsigned int>{42, 7, 4294967295u, 12, 0, 1, 0}));
    EXPECT_EQ(record->featureSetNames, (std::vector<std::string>{"class Meetings"}));
    EXPECT_EQ(record->featureSetIds, (std::vector<unsigned int>{40, 41}));
    EXPECT_EQ(record->authenticatorIds, (std::vector<unsigned int>{1201, 77}));
    EXPECT_EQ(record->authenticatorNames, (std::vector<std::string>{"Raven", "Owl & Co"}));
    EXPECT_EQ(record->module, nullptr);
    EXPECT_EQ(factory->getLibraryRecord(9), nullptr);
    EXPECT_EQ(factory->getLibraryRecord(13), nullptr);
}

TEST_F(LibraryLoaderTest, TheFirstManifestListingAServiceWins) {
    resources.writeManifest(
        "A", manifest("A", "A", "<services><service name=\"Shared\" id=\"600\"/></services>"));
    resources.writeManifest(
        "B", manifest("B", "B", "<services><service name=\"Shared\" id=\"600\"/></services>"));
    init();
    ASSERT_NE(factory->getLibraryRecord(600), nullptr);
    EXPECT_EQ(factory->getLibraryRecord(600)->name, "A");
    factory->getService(600u);
    EXPECT_EQ(log.count("Commencing Loading Services Library " + resources.services() + "/A/A.so"),
              1u);
    EXPECT_EQ(log.countContaining("/B/B.so"), 0u);
}

TEST_F(LibraryLoaderTest, ASystemServicePathIsAddedToTheLibrarySearchPath) {
    resources.writeManifest("Core", manifest("Core", "SystemService", service(800)));
    init();
    ASSERT_NE(factory->getLibraryRecord(800), nullptr);
    EXPECT_EQ(factory->getLibraryRecord(800)->path,
              resources.services() + "/Core/SystemService.so");
    auto paths = TovikCoreUtils::SystemUtils::getLibrarySearchPaths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), resources.services() + "/Core"), paths.end());
    EXPECT_EQ(log.countContaining("Commencing Loading Services Library"), 0u);
}

}  // namespace
