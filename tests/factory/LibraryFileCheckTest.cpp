// The library loader checks each library file, and the framework version it records, before the
// system's loader maps it.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HangGuard.h"
#include "LoaderFixture.h"
#include "PlexaUnifiedVersion.h"
#include "framework/LibraryLoadState.h"
#include "framework/LibraryRecord.h"
#include "framework/UnifiedFactory.h"
#include "framework/internal/ElfImage.h"

using factorytest::manifest;
using PlexaUnified::ElfImage;
using PlexaUnified::LibraryLoadState;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where the last loadable segment of a sound library ends in its file.
size_t loadableEnd(const std::string& image) {
    ElfW(Ehdr) header;
    std::copy_n(image.data(), sizeof header, reinterpret_cast<char*>(&header));
    size_t end = 0;
    for (size_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::copy_n(image.data() + header.e_phoff + i * sizeof segment, sizeof segment,
                    reinterpret_cast<char*>(&segment));
        if (segment.p_type == PT_LOAD)
            end = std::max<size_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

std::string version(unsigned int major, unsigned int minor, unsigned int patch) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

class LibraryFileCheckTest : public factorytest::LoaderFixture {
protected:
    std::string libraryPath(const std::string& sub) const {
        return resources.services() + "/" + sub + "/" + sub + ".so";
    }
    // A manifest for the FaultEntries library's FaultGood entry under the subfolder `sub`, whose
    // library file is `sub`.so, listing the service id.
    void addFaultGood(const std::string& sub, unsigned int id) {
        resources.writeManifest(sub, "<library><name>FaultGood</name><path>" + sub + "</path>" +
                                         service(id) + "</library>");
    }
    // The one "Could not load" entry of the path, with the record's reason.
    void expectRefusalLogged(const std::string& path, const PlexaUnified::LibraryRecord& record) {
        EXPECT_EQ(log.count("Could not load Services Library " + path +
                            ", last error: " + record.loadError()),
                  1u);
        EXPECT_EQ(record.loadError().rfind(path + ": ", 0), 0u) << record.loadError();
    }
    static bool inMemory(const std::string& path) {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr)
            ::dlclose(handle);
        return handle != nullptr;
    }
};

TEST_F(LibraryFileCheckTest, TruncatedCopiesOfASoundLibraryAreRefusedBeforeLoading) {
    const std::string sound = readFile(FAULT_ENTRIES_PLUGIN);
    const size_t end = loadableEnd(sound);
    ASSERT_GT(end, 8192u);
    struct Case {
        size_t length;
        LibraryLoadState state;
        std::string reason;  // a fragment of the load error; empty when it loads
    };
    const std::vector<Case> cases = {
        {0, LibraryLoadState::LoadFailed, "file too short (0 bytes) for an ELF header"},
        {16, LibraryLoadState::LoadFailed, "file too short (16 bytes)"},
        {sizeof(ElfW(Ehdr)) + 20, LibraryLoadState::LoadFailed, "program headers reach beyond"},
        {4096, LibraryLoadState::LoadFailed, "segment"},
        {end / 2, LibraryLoadState::LoadFailed, "reaches beyond the end of the file"},
        {end - 1, LibraryLoadState::LoadFailed, "reaches beyond the end of the file"},
        // Everything loadable is there (only section headers and debug data are cut): loads.
        {end, LibraryLoadState::Injected, ""},
    };
    unsigned int id = 1100;
    for (const Case& c : cases) {
        const std::string sub = "Cut" + std::to_string(c.length);
        std::ofstream(resources.folder(sub) + "/" + sub + ".so", std::ios::binary)
            << sound.substr(0, c.length);
        addFaultGood(sub, id++);
    }
    init();
    id = 1100;
    for (const Case& c : cases) {
        const std::string sub = "Cut" + std::to_string(c.length);
        SCOPED_TRACE(sub);
        factory->getService(id);
        auto record = factory->getLibraryRecord(id++);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->loadState(), c.state) << record->loadError();
        if (c.reason.empty()) {
            EXPECT_EQ(record->loadError(), "");
            continue;
        }
        EXPECT_NE(record->loadError().find(c.reason), std::string::npos) << record->loadError();
        expectRefusalLogged(libraryPath(sub), *record);
        EXPECT_FALSE(inMemory(libraryPath(sub)));
    }
    EXPECT_NE(factory->getService(920u), nullptr);  // the sound library served afterwards
}

TEST_F(LibraryFileCheckTest, ALibraryPathThatIsNoRegularFileIsRefusedWithoutBlocking) {
    struct Case {
        std::string sub;
        unsigned int id;
    };
    const std::vector<Case> cases = {{"Fifo", 1201}, {"Folder", 1202}, {"DevZero", 1203}};
    for (const Case& c : cases)
        addFaultGood(c.sub, c.id);
    ASSERT_EQ(::mkfifo(libraryPath("Fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(libraryPath("Folder"));
    std::filesystem::create_symlink("/dev/zero", libraryPath("DevZero"));

    // The lookups run on a thread of their own, which is the factory's dispatcher thread. An
    // open of the FIFO that blocked would hold it for ever: a watchdog then opens the other end,
    // so that a regression fails instead of hanging.
    auto done = std::async(std::launch::async, [&] {
        init();
        for (const Case& c : cases)
            factory->getService(c.id);
    });
    if (done.wait_for(plexatest::kHangGuard) != std::future_status::ready) {
        ADD_FAILURE() << "a lookup blocked on a library path that is no regular file";
        const int writer = ::open(libraryPath("Fifo").c_str(), O_WRONLY);
        if (writer >= 0)
            ::close(writer);
    }
    done.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        auto record = factory->getLibraryRecord(c.id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->loadState(), LibraryLoadState::LoadFailed);
        EXPECT_EQ(record->loadError(), libraryPath(c.sub) + ": not a regular file");
        expectRefusalLogged(libraryPath(c.sub), *record);
    }
}

TEST_F(LibraryFileCheckTest, ALibraryBuiltForAnotherFrameworkIsRefusedBeforeItsCodeRuns) {
    const unsigned int major = PLEXA_UNIFIED_VERSION_MAJOR;
    const unsigned int minor = PLEXA_UNIFIED_VERSION_MINOR;
    const unsigned int patch = PLEXA_UNIFIED_VERSION_PATCH;
    const std::string ours = ", this framework is version " + version(major, minor, patch);
    struct Case {
        std::string library;  // file name; the entry is InjectVersionRecord but for OtherFramework
        std::string file;
        unsigned int id;
        LibraryLoadState state;
        std::string error;  // a fragment of the load error; empty when it loads
        bool unversionedWarning;
    };
    const std::string dir = VERSION_RECORD_DIR;
    const std::vector<Case> cases = {
        {"VersionCurrent", dir + "/VersionCurrent.so", 801, LibraryLoadState::Injected, "", false},
        {"VersionPatch", dir + "/VersionPatch.so", 802, LibraryLoadState::Injected, "", false},
        {"VersionNextMinor", dir + "/VersionNextMinor.so", 803, LibraryLoadState::LoadFailed,
         "built against framework version " + version(major, minor + 1, 0) + ours, false},
        {"VersionNextMajor", dir + "/VersionNextMajor.so", 804, LibraryLoadState::LoadFailed,
         "built against framework version " + version(major + 1, minor, 0) + ours, false},
        {"VersionNone", dir + "/VersionNone.so", 805, LibraryLoadState::Injected, "", true},
        {"OtherFramework", OTHER_FRAMEWORK_PLUGIN, 806, LibraryLoadState::LoadFailed,
         std::string("needs the framework library libPlexaUnified.so.0.99, this framework is ") +
             PLEXA_UNIFIED_SONAME,
         false},
    };
    for (const Case& c : cases) {
        resources.linkLibrary(c.library, c.library, c.file);
        const std::string entry = c.library == "OtherFramework" ? c.library : "VersionRecord";
        resources.writeManifest(c.library, manifest(entry, c.library, service(c.id)));
    }
    init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        const bool found = factory->getService(c.id) != nullptr;
        auto record = factory->getLibraryRecord(c.id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->loadState(), c.state) << record->loadError();
        EXPECT_EQ(found, c.error.empty());
        if (!c.error.empty()) {
            EXPECT_NE(record->loadError().find(c.error), std::string::npos) << record->loadError();
            expectRefusalLogged(libraryPath(c.library), *record);
            EXPECT_FALSE(inMemory(c.file)) << "the refused library was opened";
        }
        EXPECT_EQ(log.countContaining("Services Library " + libraryPath(c.library) +
                                      " records no framework version; it is loaded unchecked"),
                  c.unversionedWarning ? 1u : 0u);
    }
}

TEST(ElfImage, TheFrameworkLibraryCarriesTheSonameItsHeadersName) {
    const ElfImage framework = ElfImage::inspect(FRAMEWORK_LIBRARY);
    ASSERT_TRUE(framework.loadable()) << framework.refusal();
    EXPECT_EQ(framework.soname(), PLEXA_UNIFIED_SONAME);
    if (PLEXA_UNIFIED_VERSION_MAJOR == 0) {  // while 0.x every minor release is a new SONAME
        EXPECT_EQ(framework.soname(), "libPlexaUnified.so." +
                                          std::to_string(PLEXA_UNIFIED_VERSION_MAJOR) + "." +
                                          std::to_string(PLEXA_UNIFIED_VERSION_MINOR));
    }
    // A plug-in built here needs exactly that SONAME and records this version.
    const ElfImage plugin =
        ElfImage::inspect(std::string(VERSION_RECORD_DIR) + "/VersionCurrent.so");
    ASSERT_TRUE(plugin.loadable()) << plugin.refusal();
    const auto& needed = plugin.neededLibraries();
    EXPECT_NE(std::find(needed.begin(), needed.end(), PLEXA_UNIFIED_SONAME), needed.end());
    ASSERT_EQ(plugin.frameworkVersions().size(), 1u);
    EXPECT_EQ(plugin.frameworkVersions()[0].major, PLEXA_UNIFIED_VERSION_MAJOR);
    EXPECT_EQ(plugin.frameworkVersions()[0].minor, PLEXA_UNIFIED_VERSION_MINOR);
    EXPECT_EQ(plugin.frameworkVersions()[0].patch, PLEXA_UNIFIED_VERSION_PATCH);
}

}  // namespace
