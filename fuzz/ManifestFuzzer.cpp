// Fuzz target: arbitrary bytes written as a library manifest and read by the library loader.
//
// Each input becomes <temporary resources>/services/Fuzz/Fuzz.xml, read by the factory's Init
// and dropped by its Reset. The loader either refuses it or makes one record with a name and
// an absolute path ending in ".so"; it never throws. Nothing is loaded. Inputs may be gzip or
// xz (inflated by the loader), UTF-16, EBCDIC or Shift_JIS, and declare entities and other
// markup. The size limit is 1 MiB here instead of the default, so that an input inflating or
// expanding beyond it reaches the bound in milliseconds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <libxml/xmlerror.h>

#include "FuzzSupport.h"
#include "TovikCoreUtils/FileUtils.h"
#include "framework/LibraryRecord.h"
#include "framework/UnifiedFactory.h"

using namespace PlexaUnified;
using plexafuzz::check;

namespace {

void ignoreXmlError(void*, const char*, ...) {}

struct Setup {
    std::string folder;
    std::string manifest;
    std::shared_ptr<UnifiedFactory> factory;
};

Setup* makeSetup() {
    plexafuzz::quietLogging();
    xmlSetGenericErrorFunc(nullptr, ignoreXmlError);
    // A memory-backed folder when there is one: the manifest is rewritten for every input.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "plexa-fuzz-XXXXXX").string();
    const char* root = ::mkdtemp(pattern.data());
    if (root == nullptr)
        plexafuzz::fail("mkdtemp");
    static std::string made;
    made = root;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    auto* setup = new Setup;
    setup->folder = std::string(root) + "/services/Fuzz";
    setup->manifest = setup->folder + "/Fuzz.xml";
    std::filesystem::create_directories(setup->folder);
    TovikCoreUtils::FileUtils::setResourcesDirectory(root);
    UnifiedFactory::setManifestSizeLimit(1 << 20);
    setup->factory = std::make_shared<UnifiedFactory>();
    return setup;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Ids the input may list: the number after each `id="` (read as the loader reads it, modulo
// 2^32), plus a few fixed ones.
std::vector<unsigned int> candidateIds(const std::string& text) {
    std::vector<unsigned int> ids = {0, 1, 7, 12, 42, 4294967295u};
    for (size_t at = text.find("id=\""); at != std::string::npos; at = text.find("id=\"", at + 1)) {
        size_t i = at + 4;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negative = text[i++] == '-';
        unsigned int value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10u + static_cast<unsigned int>(text[i] - '0');
        ids.push_back(negative ? 0u - value : value);
    }
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static Setup* setup = makeSetup();
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(setup->manifest, std::ios::binary | std::ios::trunc);
        out << text;
    }
    try {
        setup->factory->Init();
    } catch (...) {
        plexafuzz::fail("reading the manifests threw");
    }
    for (unsigned int id : candidateIds(text)) {
        auto record = setup->factory->getLibraryRecord(id);
        if (!record)
            continue;
        check(!record->name.empty(), "a record has a name");
        check(startsWith(record->path, "/") && record->path.size() > 3 &&
                  record->path.compare(record->path.size() - 3, 3, ".so") == 0,
              "a record's path is absolute and ends in .so");
        check(record->module == nullptr, "reading a manifest loads nothing");
        check(record->name.size() <= 1024, "a record's name is within its bound");
        for (const auto& name : record->serviceNames)
            check(startsWith(name, "class "), "service keys carry the class prefix");
        for (const auto& name : record->featureSetNames)
            check(startsWith(name, "class "), "feature-set keys carry the class prefix");
    }
    setup->factory->Reset();
    return 0;
}
