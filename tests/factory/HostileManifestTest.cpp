// Library manifests that try to abort, hang or exhaust the host are refused, and the scan goes on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/xmlerror.h>

#include "FactoryTestSupport.h"
#include "HangGuard.h"
#include "LoaderFixture.h"
#include "ManifestEncodings.h"
#include "framework/LibraryRecord.h"
#include "framework/UnifiedFactory.h"

using factorytest::manifest;
using PlexaUnified::UnifiedFactory;

namespace {

std::string repeat(const std::string& text, size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

class HostileManifestTest : public factorytest::LoaderFixture {
protected:
    void TearDown() override {
        LoaderFixture::TearDown();
        UnifiedFactory::setManifestSizeLimit(0);
        UnifiedFactory::setManifestScanLimit(0);
    }
};

TEST_F(HostileManifestTest, EachHostileManifestIsRefusedWithItsReasonAndTheScanGoesOn) {
    struct Case {
        std::string sub;
        std::string reason;  // the refusal after "Services Library manifest file <path> "
    };
    const std::string body = "<name>N</name><path>P</path>" + service(1);
    // One element with 200 attributes; elements nested 40 deep.
    std::string attributes;
    for (int i = 0; i < 200; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    resources.writeManifest("D_Attributes", "<l" + attributes + ">" + body + "</l>");
    resources.writeManifest("E_Deep",
                            "<l>" + body + repeat("<n>", 40) + repeat("</n>", 40) + "</l>");
    // Special files and a file beyond the size limit.
    resources.folder("F_Fifo");
    ASSERT_EQ(::mkfifo(resources.manifestPath("F_Fifo").c_str(), 0600), 0);
    resources.folder("G_DevZero");
    std::filesystem::create_symlink("/dev/zero", resources.manifestPath("G_DevZero"));
    const std::string sparse = resources.writeFile("H_Sparse", "H_Sparse.xml", "");
    std::filesystem::resize_file(sparse, 10ull << 30);  // 10 GiB, no blocks written
    // The attribute and declaration bounds hold where the bytes alone do not show them: in an
    // entity's replacement text (its markup written as character references), in a UTF-16
    // document, and for attribute defaults (libxml2 compares each with each given attribute).
    std::string hidden;
    for (int i = 0; i < 200; ++i)
        hidden += " a" + std::to_string(i) + "&#61;''";
    resources.writeManifest("I_EntityAttributes", "<!DOCTYPE l [<!ENTITY e \"&#60;x" + hidden +
                                                      "/>\">]><l>" + body + "<n>&e;</n></l>");
    resources.writeManifest(
        "J_Utf16Attributes",
        "\xff\xfe" + plexatest::encode("<l" + attributes + ">" + body + "</l>", "UTF-16LE"));
    std::string defaults;
    for (int i = 0; i < 65; ++i)
        defaults += " d" + std::to_string(i) + " CDATA 'x'";
    resources.writeManifest("K_Defaults",
                            "<!DOCTYPE l [<!ATTLIST l" + defaults + ">]><l>" + body + "</l>");
    resources.writeManifest("Z_Good", manifest("Z", "Z", service(99)));

    // The FIFO would hold a blocking open for ever: a watchdog releases it by opening the
    // other end, so that a regression fails instead of hanging.
    auto done = std::async(std::launch::async, [&] { init(); });
    if (done.wait_for(plexatest::kHangGuard) != std::future_status::ready) {
        ADD_FAILURE() << "reading the manifests blocked";
        const int writer = ::open(resources.manifestPath("F_Fifo").c_str(), O_WRONLY);
        if (writer >= 0)
            ::close(writer);
    }
    done.get();

    const std::vector<Case> cases = {
        {"D_Attributes", "has an element with more than 64 attributes"},
        {"E_Deep", "nests elements deeper than 32 levels"},
        {"F_Fifo", "is not a regular file"},
        {"G_DevZero", "is not a regular file"},
        {"H_Sparse", "has 10737418240 bytes, more than the limit of 16777216 bytes"},
        {"I_EntityAttributes", "has an element with more than 64 attributes"},
        {"J_Utf16Attributes", "has an element with more than 64 attributes"},
        {"K_Defaults", "declares more than 64 attribute defaults for one element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        const std::vector<std::string> expected = {refusal(c.sub, c.reason), " ", noLibrary(c.sub)};
        EXPECT_EQ(entriesOf(c.sub), expected);
    }
    EXPECT_EQ(factory->getLibraryRecord(1), nullptr);
    ASSERT_NE(factory->getLibraryRecord(99), nullptr);
    EXPECT_EQ(factory->getLibraryRecords().size(), 1u);
}

TEST_F(HostileManifestTest, NamespaceDeclarationsInScopeAreBoundedOnlyByDepthAndAttributes) {
    // 65 namespace declarations in scope, in the bytes and arriving through an entity (seen
    // only while parsing): documents the depth and attribute bounds admit are read.
    auto prefixes = [](int from, int to) {
        std::string text;
        for (int i = from; i < to; ++i)
            text += " xmlns:p" + std::to_string(i) + "='u'";
        return text;
    };
    const std::string body = "<path>P</path>";
    resources.writeManifest("L_Namespaces", "<l" + prefixes(0, 33) + "><m" + prefixes(33, 65) +
                                                "/><name>L</name>" + body + service(61) + "</l>");
    resources.writeManifest("M_EntityNamespaces",
                            "<!DOCTYPE l [<!ENTITY e \"<m" + prefixes(33, 65) + "/>\">]><l" +
                                prefixes(0, 33) + "><n>&e;</n><name>M</name>" + body + service(62) +
                                "</l>");
    init();
    EXPECT_NE(factory->getLibraryRecord(61), nullptr);
    EXPECT_NE(factory->getLibraryRecord(62), nullptr);
}

TEST_F(HostileManifestTest, TextsBeyondTheirBoundAreNotTaken) {
    const std::string longName(2000, 'n');
    resources.writeManifest("LongName", manifest(longName, "P", service(1)));
    resources.writeManifest("LongPath", manifest("N", std::string(5000, 'p'), service(2)));
    resources.writeManifest(
        "LongService", manifest("N", "P",
                                "<services><service name=\"" + longName +
                                    "\" id=\"3\"/><service name=\"Kept\" id=\"4\"/></services>"));
    init();
    EXPECT_EQ(entriesOf("LongName"),
              (std::vector<std::string>{
                  "Services Library Manifest " + resources.manifestPath("LongName") +
                      " has a name text of 2000 bytes, more than 1024; it is not used",
                  noLibrary("LongName")}));
    EXPECT_EQ(entriesOf("LongPath"),
              (std::vector<std::string>{
                  "Services Library Manifest " + resources.manifestPath("LongPath") +
                      " has a path text of 5000 bytes, more than 4096; it is not used",
                  noLibrary("LongPath")}));
    auto record = factory->getLibraryRecord(4);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->serviceNames, std::vector<std::string>{"class Kept"});
    EXPECT_EQ(record->serviceIds, (std::vector<unsigned int>{3, 4}));
}

TEST_F(HostileManifestTest, TheSizeLimitIsAHostSetting) {
    // About 80 KiB of sound entries: above a limit of 64 KiB, below the default.
    std::string many = "<services>";
    for (int i = 0; i < 2500; ++i)
        many += "<service name=\"S" + std::to_string(i) + "\" id=\"" + std::to_string(1000 + i) +
                "\"/>";
    many += "</services>";
    const std::string text = manifest("Many", "Many", many);
    ASSERT_GT(text.size(), 64u * 1024u);
    resources.writeManifest("Many", text);
    EXPECT_EQ(UnifiedFactory::getManifestSizeLimit(), 16u * 1024u * 1024u);
    UnifiedFactory::setManifestSizeLimit(64 * 1024);
    EXPECT_EQ(UnifiedFactory::getManifestSizeLimit(), 64u * 1024u);
    init();
    EXPECT_EQ(entriesOf("Many"),
              (std::vector<std::string>{refusal("Many", "has " + std::to_string(text.size()) +
                                                            " bytes, more than the limit of "
                                                            "65536 bytes"),
                                        " ", noLibrary("Many")}));
    factory->Reset();
    log.clear();

    UnifiedFactory::setManifestSizeLimit(128 * 1024);
    EXPECT_EQ(UnifiedFactory::getManifestSizeLimit(), 128u * 1024u);
    factory->Init();
    EXPECT_EQ(entriesOf("Many"), std::vector<std::string>{});
    ASSERT_NE(factory->getLibraryRecord(3499), nullptr);
    EXPECT_EQ(factory->getLibraryRecord(3499)->serviceIds.size(), 2500u);
    // Beyond the largest setting, the largest applies; 0 restores the default.
    UnifiedFactory::setManifestSizeLimit(1ull << 40);
    EXPECT_EQ(UnifiedFactory::getManifestSizeLimit(), 256u * 1024u * 1024u);
    UnifiedFactory::setManifestSizeLimit(0);
    EXPECT_EQ(UnifiedFactory::getManifestSizeLimit(), 16u * 1024u * 1024u);
}

// The manifests of one scan share a total: one that does not fit what is left is refused and
// the scan goes on; the next scan starts afresh.
TEST_F(HostileManifestTest, TheScanLimitIsAHostSetting) {
    // A manifest of exactly `size` bytes listing service `id`.
    auto sized = [&](const std::string& name, unsigned int id, size_t size) {
        std::string text = manifest(name, name, service(id));
        text += "<!--" + std::string(size - text.size() - 7, 'x') + "-->";
        return text;
    };
    resources.writeManifest("A", sized("A", 1, 600));
    resources.writeManifest("B", sized("B", 2, 600));
    resources.writeManifest("C", sized("C", 3, 250));
    resources.writeManifest("D", plexatest::gzip(sized("D", 4, 300)));
    EXPECT_EQ(UnifiedFactory::getManifestScanLimit(), 64u * 1024u * 1024u);
    UnifiedFactory::setManifestScanLimit(1000);
    EXPECT_EQ(UnifiedFactory::getManifestScanLimit(), 1000u);
    init();
    EXPECT_EQ(entriesOf("A"), std::vector<std::string>{});
    EXPECT_EQ(entriesOf("B"),
              (std::vector<std::string>{
                  refusal("B",
                          "has 600 bytes, more than the 400 bytes left of the scan's limit of "
                          "1000 bytes"),
                  " ", noLibrary("B")}));
    EXPECT_EQ(entriesOf("C"), std::vector<std::string>{});
    EXPECT_EQ(entriesOf("D"),
              (std::vector<std::string>{
                  refusal("D",
                          "is compressed and inflates to more than the 150 bytes left of the "
                          "scan's limit of 1000 bytes"),
                  " ", noLibrary("D")}));
    EXPECT_NE(factory->getLibraryRecord(3), nullptr);
    // Each Init is a scan of its own.
    factory->Reset();
    factory->Init();
    EXPECT_NE(factory->getLibraryRecord(1), nullptr);
    EXPECT_EQ(factory->getLibraryRecord(2), nullptr);
    UnifiedFactory::setManifestScanLimit(0);
    EXPECT_EQ(UnifiedFactory::getManifestScanLimit(), 64u * 1024u * 1024u);
    factory->Reset();
    factory->Init();
    for (unsigned int id = 1; id <= 4; ++id)
        EXPECT_NE(factory->getLibraryRecord(id), nullptr) << id;
}

// Records whatever libxml2 hands to the handlers a host installed on its thread.
struct HostHandlers {
    static void structured(void* context, xmlErrorPtr) {
        ++static_cast<HostHandlers*>(context)->calls;
    }
    static void generic(void* context, const char*, ...) {
        ++static_cast<HostHandlers*>(context)->calls;
    }
    int calls = 0;
};

TEST_F(HostileManifestTest, ParserMessagesGoToTheLogAndTheHostsHandlersStayUntouched) {
    resources.writeManifest("Broken", "<l>\n<name>N</name>\n<path>P</path\n</l>\n");
    HostHandlers host;
    xmlSetGenericErrorFunc(&host, &HostHandlers::generic);
    xmlSetStructuredErrorFunc(&host, &HostHandlers::structured);
    init();
    const auto entries = entriesOf("Broken");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].rfind(resources.manifestPath("Broken") + ":4: ", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1], " ");
    EXPECT_EQ(entries[2], noLibrary("Broken"));
    for (const auto& entry : log.entries("library-loader")) {
        if (entry.message == entries[0]) {
            EXPECT_EQ(entry.level, PLEXA_LOG_LEVEL_ERROR);
        }
    }
    EXPECT_EQ(host.calls, 0);
    // The thread's handlers are still the host's.
    EXPECT_EQ(xmlStructuredError, &HostHandlers::structured);
    EXPECT_EQ(xmlStructuredErrorContext, &host);
    EXPECT_EQ(xmlGenericErrorContext, &host);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
}

TEST_F(HostileManifestTest, KeysListedByAnEarlierManifestAndAbsolutePathsAreWarnedAbout) {
    resources.writeManifest("A", manifest("A", "A",
                                          "<services><service name=\"Shared\" id=\"600\"/>"
                                          "<service name=\"Other\" id=\"601\"/></services>"
                                          "<authenticators><authenticator name=\"Raven\" "
                                          "id=\"1201\"/></authenticators>"));
    resources.writeManifest("B", manifest("B", "B",
                                          "<services><service name=\"Shared\" id=\"600\"/>"
                                          "</services>"));
    resources.writeManifest("C", manifest("C", "/usr/lib/evil",
                                          "<authenticators><authenticator name=\"RAVEN\" "
                                          "id=\"1\"/></authenticators>"));
    init();
    std::vector<std::string> warnings;
    for (const auto& entry : log.entries("library-loader"))
        if (entry.level == PLEXA_LOG_LEVEL_WARNING)
            warnings.push_back(entry.message);
    const std::vector<std::string> expected = {
        "Services Library Manifest " + resources.manifestPath("B") +
            " lists the service name Shared (and 1 more) already listed by " +
            resources.manifestPath("A") + "; the first listing is used",
        "Services Library Manifest " + resources.manifestPath("C") +
            " gives the absolute path /usr/lib/evil; it is taken below the manifest's folder as " +
            resources.services() + "/C/usr/lib/evil.so",
        "Services Library Manifest " + resources.manifestPath("C") +
            " lists the authenticator name RAVEN already listed by " + resources.manifestPath("A") +
            "; the first listing is used",
    };
    EXPECT_EQ(warnings, expected);
    // First wins, as before.
    EXPECT_EQ(factory->getLibraryRecord(600)->name, "A");
}

}  // namespace
