// LibraryLoader: the scan of the services folder and the manifest format.
#include "framework/internal/LibraryLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "FactoryTestSupport.h"
#include "LoaderFixture.h"
#include "TovikCoreUtils/SystemUtils.h"
#include "foundation/TraceRecorder.h"
#include "framework/LibraryRecord.h"
#include "framework/UnifiedFactory.h"

using factorytest::manifest;
using PlexaUnified::UnifiedFactory;

namespace {

class LibraryLoaderTest : public factorytest::LoaderFixture {};

TEST_F(LibraryLoaderTest, AnEmptyServicesFolderLogsTheScanAndReadsNothing) {
    init();
    const std::vector<std::string> expected = {
        "Commencing Zephel Library Loading",
        "Commencing Zephel Library Loading: " + resources.services(),
        "Completed Zephel Library Loading",
    };
    EXPECT_EQ(log.messages("library-loader"), expected);
}

TEST_F(LibraryLoaderTest, AServicesFolderThatCannotBeReadIsReportedWithWhy) {
    struct Case {
        std::string label;
        bool file;  // a file where the folder should be, else nothing
        std::string reason;
    };
    const std::vector<Case> cases = {{"missing", false, "No such file or directory"},
                                     {"a file", true, "Not a directory"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(resources.services());
        if (c.file)
            std::ofstream(resources.services()) << "not a folder";
        log.clear();
        init();
        EXPECT_TRUE(factory->getLibraryRecords().empty());
        EXPECT_EQ(log.count("Services folder " + resources.services() +
                            " cannot be read, so no library is found: " + c.reason),
                  1u);
        factory->Reset();
    }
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
             scanOf("D_NotXml",
                    {resources.manifestPath("D_NotXml") + ":1: Start tag expected, '<' not found",
                     " ", noLibrary("D_NotXml")}),
             scanOf("E_EmptyElements", {noLibrary("E_EmptyElements")}),
             scanOf("F_Good", {}),
             scanOf("G_ManifestIsAFolder",
                    {"Services Library manifest file " +
                         resources.manifestPath("G_ManifestIsAFolder") + " is not a regular file",
                     " ", noLibrary("G_ManifestIsAFolder")}),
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
                           entry.message.rfind("File: ", 0) == 0 ||
                           entry.message.rfind("Services Library manifest file", 0) == 0 ||
                           entry.message.rfind(resources.services(), 0) == 0;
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

TEST_F(LibraryLoaderTest, EachRecordReportsHowFarItsLoadingGot) {
    struct Case {
        std::string library;  // manifest name; every library but "Absent" is FaultEntries
        unsigned int id;
        PlexaUnified::LibraryLoadState state;
        std::string error;    // the load error, or a fragment of it for dlopen's text
        std::string warning;  // a warning the load logs, if any
    };
    using PlexaUnified::LibraryLoadState;
    const std::vector<Case> cases = {
        {"FaultGood", 701, LibraryLoadState::Injected, "", ""},
        {"FaultUnified", 702, LibraryLoadState::LoadFailed, "the plug-in's own state", ""},
        // A message that is empty still fails the load, named by the exception's interface.
        {"FaultUnifiedEmpty", 706, LibraryLoadState::LoadFailed, "UnifiedException", ""},
        {"FaultThrowing", 703, LibraryLoadState::LoadFailed, "unknown exception", ""},
        {"NoSuchEntry", 704, LibraryLoadState::EntryMissing, "InjectNoSuchEntry",
         "has no entry InjectNoSuchEntry"},
        {"Absent", 705, LibraryLoadState::LoadFailed, "Absent.so", ""},
    };
    for (const Case& c : cases) {
        if (c.library != "Absent")
            resources.linkLibrary(c.library, c.library, FAULT_ENTRIES_PLUGIN);
        resources.writeManifest(c.library, manifest(c.library, c.library, service(c.id)));
    }
    init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        auto record = factory->getLibraryRecord(c.id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->loadState(), LibraryLoadState::NotLoaded);
        factory->getService(c.id);
        EXPECT_EQ(record->loadState(), c.state) << toString(record->loadState());
        EXPECT_NE(record->loadError().find(c.error), std::string::npos) << record->loadError();
        EXPECT_EQ(record->loadError().empty(), c.error.empty());
        if (!c.warning.empty()) {
            size_t warnings = 0;
            for (const auto& entry : log.entries("library-loader"))
                if (entry.level == PLEXA_LOG_LEVEL_WARNING &&
                    entry.message.find(c.warning) != std::string::npos)
                    ++warnings;
            EXPECT_EQ(warnings, 1u);
        }
    }
    // A library that could not be opened is tried again; an entry that threw is not run again.
    log.clear();
    factory->getService(705u);
    factory->getService(702u);
    EXPECT_EQ(log.countContaining("Commencing Loading Services Library"), 1u);
    EXPECT_EQ(log.countContaining("Commencing Injection"), 0u);
}

TEST(LibraryLoadState, NamesEachState) {
    using PlexaUnified::LibraryLoadState;
    EXPECT_STREQ(toString(LibraryLoadState::NotLoaded), "not loaded");
    EXPECT_STREQ(toString(LibraryLoadState::Loading), "loading");
    EXPECT_STREQ(toString(LibraryLoadState::Injected), "injected");
    EXPECT_STREQ(toString(LibraryLoadState::EntryMissing), "entry missing");
    EXPECT_STREQ(toString(LibraryLoadState::LoadFailed), "load failed");
}

}  // namespace

TEST_F(LibraryLoaderTest, RecordsHowLongOpeningAndInjectionTookAndTracesThem) {
    resources.linkLibrary("FaultGood", "FaultGood", FAULT_ENTRIES_PLUGIN);
    resources.writeManifest("FaultGood", manifest("FaultGood", "FaultGood", service(721)));
    init();
    auto record = factory->getLibraryRecord(721);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->loadDuration().count(), 0);
    EXPECT_EQ(record->injectionDuration().count(), 0);

    plexa::TraceRecorder::start(16);
    factory->getService(721u);
    plexa::TraceRecorder::stop();
    EXPECT_GT(record->loadDuration().count(), 0);
    EXPECT_GT(record->injectionDuration().count(), 0);
    EXPECT_EQ(PlexaUnified::LibraryRecord(*record).loadDuration(), record->loadDuration());

    std::ostringstream trace;
    ASSERT_TRUE(plexa::TraceRecorder::writeChromeJson(trace));
    EXPECT_NE(trace.str().find("\"name\":\"load FaultGood\",\"cat\":\"load\""), std::string::npos)
        << trace.str();
    EXPECT_NE(trace.str().find("\"name\":\"inject FaultGood\",\"cat\":\"load\""),
              std::string::npos);
}
