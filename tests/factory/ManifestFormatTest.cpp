// Manifests as installers store them (large, compressed, in other encodings, with document-type
// markup and entities) give the record libxml2's plain reading gives, or a bounded refusal.
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "HangGuard.h"
#include "LoaderFixture.h"
#include "ManifestEncodings.h"
#include "framework/LibraryRecord.h"
#include "framework/UnifiedFactory.h"

using factorytest::manifest;

namespace {

class ManifestFormatTest : public factorytest::LoaderFixture {};

// What one manifest yields: a record (found by its first service id) or no record, and the
// loader's entries for it either way.
struct Row {
    std::string sub;
    std::string content;
    std::string name;  // the record's name and path text; empty: no record
    std::vector<unsigned int> ids;
    std::vector<std::string> serviceNames;
    std::vector<std::string> entries;
};

std::string services(unsigned int first, int count) {
    std::string text = "<services>";
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(first + static_cast<unsigned int>(i));
        text += "<service name=\"S" + id + "\" id=\"" + id + "\"/>";
    }
    return text + "</services>";
}

TEST_F(ManifestFormatTest, EachManifestYieldsThePlainReadingsRecordOrItsRefusal) {
    // External entities and the external document type name a FIFO: were either opened, the
    // scan would block in open() (a watchdog releases it and fails the test).
    const std::string fifo = resources.folder("fifo") + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sjisName = "\xe3\x82\xb5\xe3\x83\xbc\xe3\x83\x93\xe3\x82\xb9";  // サービス
    std::string bomb = "<!DOCTYPE l [<!ENTITY big \"" + std::string(1 << 20, 'A') + "\">]><l>";
    bomb += "<name><b>";
    for (int i = 0; i < 17; ++i)
        bomb += "&big;";
    bomb += "</b></name><path>P</path>" + services(900, 1) + "</l>";
    std::string nested = "<!DOCTYPE l [<!ENTITY e0 \"" + std::string(3000, 'A') + "\">";
    for (int level = 1; level <= 4; ++level) {
        nested += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 20; ++i)
            nested += "&e" + std::to_string(level - 1) + ";";
        nested += "\">";
    }
    nested += "]><l><name>&e4;</name><path>P</path>" + services(910, 1) + "</l>";
    // 3 000 services: about 100 KiB, refused by the earlier 64 KiB default.
    const std::string large = manifest("Large", "Large", services(10000, 3000));
    ASSERT_GT(large.size(), 64u * 1024u);
    std::vector<unsigned int> largeIds;
    std::vector<std::string> largeNames;
    for (unsigned int id = 10000; id < 13000; ++id) {
        largeIds.push_back(id);
        largeNames.push_back("class S" + std::to_string(id));
    }

    // Over 10 MB of elements with 64 prefixed attributes each: libxml2 refuses this from one
    // block of memory ("Huge input lookup"), not from a file.
    std::string element = "<y";
    for (int i = 0; i < 64; ++i)
        element += " p:a" + std::to_string(i) + "=\"\"";
    element += "/>";
    std::string prefixed = "<?xml version=\"1.0\"?><l><name>Prefixed</name><path>Prefixed</path>" +
                           services(210, 1) + "<n xmlns:p=\"u\">";
    while (prefixed.size() < 11u * 1000u * 1000u)
        prefixed += element;
    prefixed += "</n></l>";

    const std::vector<Row> rows = {
        {"Prefixed", prefixed, "Prefixed", {210}, {"class S210"}, {}},
        {"Large", large, "Large", largeIds, largeNames, {}},
        {"Gzip",
         plexatest::gzip(manifest("Gzip", "Gzip", services(100, 2))),
         "Gzip",
         {100, 101},
         {"class S100", "class S101"},
         {}},
        {"Xz",
         plexatest::xz(manifest("Xz", "Xz", services(110, 1))),
         "Xz",
         {110},
         {"class S110"},
         {}},
        {"GzipBomb",
         plexatest::gzip(manifest("GzipBomb", "GzipBomb", services(120, 1)) +
                         std::string(17 << 20, ' ')),
         "",
         {120},
         {},
         {refusal("GzipBomb",
                  "is compressed and inflates to more than the limit of 16777216 bytes"),
          " ", noLibrary("GzipBomb")}},
        {"Utf16Le",
         "\xff\xfe" + plexatest::encode(manifest("Utf16Le", "Utf16Le",
                                                 "<services><service name=\"\xc3\x9c"
                                                 "ber\" "
                                                 "id=\"130\"/></services>"),
                                        "UTF-16LE"),
         "Utf16Le",
         {130},
         {"class \xc3\x9c"
          "ber"},
         {}},
        {"Utf16Be",
         "\xfe\xff" +
             plexatest::encode(manifest("Utf16Be", "Utf16Be", services(140, 1)), "UTF-16BE"),
         "Utf16Be",
         {140},
         {"class S140"},
         {}},
        {"ShiftJis",
         plexatest::encode("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><l><name>ShiftJis</name>"
                           "<path>ShiftJis</path><services><service name=\"" +
                               sjisName + "\" id=\"150\"/></services></l>",
                           "SHIFT_JIS"),
         "ShiftJis",
         {150},
         {"class " + sjisName},
         {}},
        {"Ebcdic",
         plexatest::encode("<?xml version=\"1.0\" encoding=\"IBM037\"?>\n" +
                               manifest("Ebcdic", "Ebcdic", services(160, 1)).substr(22),
                           "IBM037"),
         "Ebcdic",
         {160},
         {"class S160"},
         {}},
        // Declarations are read, their defaults never applied: the second service has no id.
        {"AttributeDefault",
         "<!DOCTYPE l [<!ELEMENT l ANY><!ATTLIST service id CDATA \"77\">"
         "<!NOTATION n SYSTEM \"n\">]><l><name>AttributeDefault</name>"
         "<path>AttributeDefault</path><services><service name=\"A\" id=\"170\"/>"
         "<service name=\"B\"/></services></l>",
         "AttributeDefault",
         {170},
         {"class A", "class B"},
         {}},
        // An entity expands in element content; in an attribute value it contributes nothing.
        {"InternalEntity",
         "<!DOCTYPE l [<!ENTITY lib \"InternalEntity\">]><l><name>&lib;</name>"
         "<path>&lib;</path><services><service name=\"a&lib;b\" id=\"180\"/></services></l>",
         "InternalEntity",
         {180},
         {"class ab"},
         {}},
        // Flat expansion beyond the size limit stops where the text is read; nested expansion
        // is stopped by libxml2 while it parses.
        {"FlatEntityBomb",
         bomb,
         "",
         {900},
         {},
         {refusal("FlatEntityBomb",
                  "expands entity references to more than the limit of 16777216 bytes; the "
                  "text of its name element is not used"),
          noLibrary("FlatEntityBomb")}},
        {"NestedEntityBomb", nested, "", {910}, {}, {}},
        {"ExternalEntity",
         "<!DOCTYPE l SYSTEM \"" + fifo + "\" [<!ENTITY x SYSTEM \"" + fifo +
             "\">]><l><name>ExternalEntity</name><path>ExternalEntity</path><note>&x;</note>" +
             services(190, 1) + "</l>",
         "ExternalEntity",
         {190},
         {"class S190"},
         {refusal("ExternalEntity", "declares the external entity x; it is not loaded")}},
        {"ParameterEntity",
         "<!DOCTYPE l [<!ENTITY % p \"<!ELEMENT q ANY>\"> %p;]><l><name>ParameterEntity</name>"
         "<path>ParameterEntity</path>" +
             services(200, 1) + "</l>",
         "ParameterEntity",
         {200},
         {"class S200"},
         {refusal("ParameterEntity", "declares the parameter entity %p; it is not expanded")}},
    };
    for (const Row& row : rows)
        resources.writeManifest(row.sub, row.content);

    auto done = std::async(std::launch::async, [&] { init(); });
    if (done.wait_for(plexatest::kHangGuard) != std::future_status::ready) {
        ADD_FAILURE() << "reading the manifests blocked";
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        if (writer >= 0)
            ::close(writer);
    }
    done.get();

    for (const Row& row : rows) {
        SCOPED_TRACE(row.sub);
        const auto entries = entriesOf(row.sub);
        const auto record = factory->getLibraryRecord(row.ids.front());
        if (row.name.empty()) {
            EXPECT_EQ(record, nullptr);
        } else {
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->name, row.name);
            EXPECT_EQ(record->path, resources.folder(row.sub) + "/" + row.name + ".so");
            EXPECT_EQ(record->serviceIds, row.ids);
            EXPECT_EQ(record->serviceNames, row.serviceNames);
        }
        if (row.sub == "NestedEntityBomb") {
            // libxml2's own message, then the unreadable document.
            ASSERT_GE(entries.size(), 3u);
            EXPECT_NE(entries.front().find("Detected an entity reference loop"), std::string::npos);
            EXPECT_EQ(entries[entries.size() - 2], " ");
            EXPECT_EQ(entries.back(), noLibrary(row.sub));
        } else {
            EXPECT_EQ(entries, row.entries);
        }
    }
}

// A name is what libxml2's plain reading gives for it (xmlReadFile without options, then
// the content of the name element's first child), wherever the entities and markup sit.
TEST_F(ManifestFormatTest, ANameIsWhatThePlainReadingGivesForIt) {
    struct Case {
        std::string declarations;  // the internal subset
        std::string name;          // the name element's content
    };
    const std::vector<Case> cases = {
        {"", "<![CDATA[Cdata]]>tail"},
        {"", "<!--Comment-->"},
        {"", "<?Pi data?>"},
        {"", "<b>In<c>ner</c></b>after"},
        {"<!ENTITY e \"Ent\">", "&e;tail"},
        {"<!ENTITY e \"<b>In</b><!--c-->tail\">", "&e;"},
        {"<!ENTITY e \"x\"><!ENTITY f \"F&e;&e;<b>&e;</b>\">", "&f;&f;"},
        {"<!ENTITY e \"x\">", "<b>B&e;<c>&e;</c></b>"},
        {"<!ENTITY e \"E&#38;#38;\">", "&e;"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Name" + std::to_string(i);
        resources.writeManifest(sub, "<!DOCTYPE l [" + cases[i].declarations + "]><l><name>" +
                                         cases[i].name + "</name><path>P</path>" +
                                         services(300 + static_cast<unsigned int>(i), 1) + "</l>");
    }
    init();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Name" + std::to_string(i);
        SCOPED_TRACE(cases[i].name);
        xmlDoc* document = xmlReadFile(resources.manifestPath(sub).c_str(), nullptr, 0);
        ASSERT_NE(document, nullptr);
        xmlChar* expected = xmlNodeGetContent(xmlDocGetRootElement(document)->children->children);
        ASSERT_NE(expected, nullptr);
        const auto record = factory->getLibraryRecord(300 + static_cast<unsigned int>(i));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name, reinterpret_cast<const char*>(expected));
        xmlFree(expected);
        xmlFreeDoc(document);
    }
}

// Entity references expand within one budget per manifest (the size limit), however many
// texts use them; texts without references are read whatever is left.
TEST_F(ManifestFormatTest, EntityExpansionIsBoundedPerManifest) {
    PlexaUnified::UnifiedFactory::setManifestSizeLimit(1024);
    // 300 + 600 bytes fit the 1 024-byte budget; the third name's 600 do not (a name
    // is its first child's content: an element holding both references).
    resources.writeManifest(
        "Budget", "<!DOCTYPE l [<!ENTITY e \"" + std::string(300, 'e') +
                      "\">]><l><name>&e;</name><name><b>&e;&e;</b></name><name><b>&e;&e;</b></name>"
                      "<name>Plain</name><path>P</path>" +
                      services(400, 1) + "</l>");
    init();
    PlexaUnified::UnifiedFactory::setManifestSizeLimit(0);
    EXPECT_EQ(entriesOf("Budget"),
              std::vector<std::string>{
                  refusal("Budget",
                          "expands entity references to more than the limit of 1024 bytes; "
                          "the text of its name element is not used")});
    const auto record = factory->getLibraryRecord(400);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "Plain");
}

}  // namespace
