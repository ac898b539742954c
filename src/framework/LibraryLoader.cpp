// Reads the library manifests and loads plug-in libraries on the dispatcher thread.
#include "framework/internal/LibraryLoader.h"

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "PlexaUnifiedVersion.h"
#include "TovikCoreUtils/FileUtils.h"
#include "TovikCoreUtils/StringUtils.h"
#include "TovikCoreUtils/SystemUtils.h"
#include "foundation/Logging.h"
#include "foundation/SteadyClock.h"
#include "foundation/TaskDroppedError.h"
#include "foundation/ThreadName.h"
#include "foundation/TraceRecorder.h"
#include "framework/ExceptionDescriber.h"
#include "framework/RegistryKey.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedException.h"
#include "framework/UnifiedFactory.h"
#include "framework/internal/ElfImage.h"
#include "framework/internal/FunctorTask.h"
#include "framework/internal/ManifestReader.h"

namespace PlexaUnified {

namespace {

// Turns the XML manifests below the services folder into library records and, when a service,
// feature set or authenticator is asked for, loads the library that lists it. Reading a manifest
// opens no library: a lookup picks the first record listing the key, has its load run on the
// services dispatcher thread, checks the file, opens it and calls its injection entry with the
// factory. The state, error, loading thread and timings of a record are written under its mutex,
// and lookups on other threads wait on its condition variable for a limited time. The manifests
// must be read before the lookups, since these search just the records gathered so far.
PlexaLogger* const logger = PlexaLogger_getLogger("library-loader");
constexpr const char* kFile = "src/framework/LibraryLoader";

using InjectEntry = void (*)(std::shared_ptr<UnifiedFactory>);

// The longest name texts (library name, listed names) and path text a manifest may give.
constexpr size_t kMaxNameLength = 1024;
// Both bounds count bytes and are inclusive: a name of 1024 bytes is taken, one of 1025 is not.
constexpr size_t kMaxPathLength = 4096;

// The scan writes several entries per manifest, all fixed texts plus a path: they are composed
// by concatenation rather than through a string stream.
#define PLEXA_LOADER_LOG(level, function, text) \
    PlexaLog(logger, (level), kFile, __LINE__, (function), (text))

// How long a lookup waits for another thread's load of a library.
constexpr std::chrono::milliseconds kDefaultInjectionWaitLimit{10000};
// The cap of one hour also keeps the wait arithmetic in range: a limit near milliseconds::max()
// would overflow once the condition variable turns it into a point of time on its clock.
constexpr std::chrono::milliseconds kMaxInjectionWaitLimit{3600 * 1000};
std::atomic<std::int64_t> injectionWaitLimitMs{kDefaultInjectionWaitLimit.count()};

std::string versionText(const ElfImage::Version& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch);
}

// True when this framework can host a plug-in built against `built`: while 0.x every minor
// version may change the ABI, so major and minor must be equal; from 1.0 on the major must be
// equal and this framework's minor at least the plug-in's.
bool canHost(const ElfImage::Version& built) {
    // Under framework 1.4 a plug-in built against 1.3 is accepted, while 1.5 and 2.0 are not;
    // under 0.4 just 0.4 is. The patch number never matters.
    // FrameworkVersion::isCompatibleWithHeaders applies the same rule from the plug-in's side, so
    // a change to one needs the same change in the other.
    const std::uint32_t major = PLEXA_UNIFIED_VERSION_MAJOR;
    const std::uint32_t minor = PLEXA_UNIFIED_VERSION_MINOR;
    if (built.major != major)
        return false;
    return major == 0 ? built.minor == minor : built.minor <= minor;
}

// Why the checked library file must not be loaded, or empty. `unversioned` tells whether it
// records no framework version.
std::string refusalOf(const ElfImage& image, const std::string& path, bool& unversioned) {
    // Set first so that each early return below leaves it false: a refused file is reported
    // through its refusal text and not also as unversioned.
    unversioned = false;
    if (!image.loadable())
        return image.refusal();
    // The trailing dot limits the test to names that carry a version suffix; a dependency on plain
    // "libPlexaUnified.so" passes this loop. A different versioned name is refused because dlopen
    // would otherwise look for that other framework library too, next to the one already running.
    static constexpr std::string_view kFrameworkPrefix = "libPlexaUnified.so.";
    for (const std::string& needed : image.neededLibraries()) {
        if (needed.starts_with(kFrameworkPrefix) && needed != PLEXA_UNIFIED_SONAME)
            return path + ": needs the framework library " + needed + ", this framework is " +
                   PLEXA_UNIFIED_SONAME + " (version " + PLEXA_UNIFIED_VERSION_STRING + ")";
    }
    // An image may record several versions and each must be acceptable; the first that is not
    // gives the text. An empty list passes, and the caller then logs a warning instead of
    // refusing.
    for (const ElfImage::Version& built : image.frameworkVersions()) {
        if (!canHost(built))
            return path + ": built against framework version " + versionText(built) +
                   ", this framework is version " + PLEXA_UNIFIED_VERSION_STRING;
    }
    unversioned = image.frameworkVersions().empty();
    return std::string();
}

// The module handle is written on the dispatcher thread and read by lookups on any thread.
void* loadModule(LibraryRecord& record) {
    // Pairs with the release store in storeModule: a thread that sees the handle also sees what
    // was written before it was stored. A handle that is not null means the library is open, not
    // that its injection has finished, so awaitLoad looks at the state first.
    return std::atomic_ref<void*>(record.module).load(std::memory_order_acquire);
}

void storeModule(LibraryRecord& record, void* module) {
    std::atomic_ref<void*>(record.module).store(module, std::memory_order_release);
}

// The concatenated text and CDATA children of an attribute; empty without children.
std::string getAttributeValue(const xmlAttr* attribute) {
    // The parser may split one value over several child nodes, so the pieces are joined. Children
    // of other kinds, such as entity references left unexpanded, add nothing.
    std::string value;
    for (const xmlNode* child = attribute->children; child != nullptr; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
            child->content != nullptr) {
            value += reinterpret_cast<const char*>(child->content);
        }
    }
    return value;
}

// An id as atoi reads it (leading white space, an optional sign, leading decimal digits; 0
// without digits), but defined for every input: the number is taken modulo 2^32.
unsigned int parseId(const std::string& text) {
    // Traced: " 42x" gives 42, "-1" gives 4294967295, "4294967297" wraps to 1, and "abc" or an
    // empty text gives 0. A malformed id therefore raises no error but is listed as some number,
    // often 0.
    size_t i = 0;
    // The cast is needed because std::isspace is undefined for a negative char, which a byte above
    // 127 can be.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned int value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<unsigned int>(text[i] - '0');
    // Unsigned subtraction wraps by definition, where negating a signed value could overflow.
    return negative ? 0u - value : value;
}

// The folder holding a manifest. For the usual "<folder>/<name>.xml" this is the text before
// the last separator, without going through path parsing; other forms ask FileUtils.
std::string manifestFolder(const std::string& manifestPath) {
    // "/opt/services/meeting/meeting.xml" gives "/opt/services/meeting". The forms sent to
    // FileUtils are those a plain cut would get wrong: no separator at all, a file directly below
    // the root (the cut would be empty), a trailing separator, and a doubled one (the cut would
    // end in a separator).
    const size_t slash = manifestPath.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == manifestPath.size() ||
        manifestPath[slash - 1] == '/')
        return TovikCoreUtils::FileUtils::getParentDirectory(manifestPath);
    return manifestPath.substr(0, slash);
}

// The absolute, normalised form of a library path. A path that is already absolute and
// normal (no empty, "." or ".." component) is returned as it is, which is what
// FileUtils::getAbsolutePath would give for it.
std::string absoluteLibraryPath(const std::string& path) {
    // The searches find "." and ".." only when a separator follows. That is enough here because
    // the caller appends ".so", so the last component can be neither of them.
    const bool normalAbsolute = !path.empty() && path.front() == '/' && path.back() != '/' &&
                                path.find("//") == std::string::npos &&
                                path.find("/./") == std::string::npos &&
                                path.find("/../") == std::string::npos;
    return normalAbsolute ? path : TovikCoreUtils::FileUtils::getAbsolutePath(path);
}

bool isElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

bool isAttribute(const xmlAttr* attribute, const char* name) {
    return xmlStrEqual(attribute->name, reinterpret_cast<const xmlChar*>(name));
}

// Calls `onAttribute(name, value)` for each attribute of each child element `itemName` of
// the list element, in document order.
template <typename OnAttribute>
void forEachItemAttribute(const xmlNode* list, const char* itemName, OnAttribute onAttribute) {
    // The list may hold white-space text and comments between its items, so children that are not
    // the wanted element are passed over. Nested elements are not searched.
    for (const xmlNode* item = list->children; item != nullptr; item = item->next) {
        if (!isElement(item, itemName))
            continue;
        for (const xmlAttr* attribute = item->properties; attribute != nullptr;
             attribute = attribute->next) {
            onAttribute(attribute, getAttributeValue(attribute));
        }
    }
}

}  // namespace

// The byte allowance starts full, so a manifest can be processed on its own without a scan before
// it. xmlInitParser runs here because libxml2 wants its global set-up done before several threads
// use it; calling it again does no harm.
LibraryLoader::LibraryLoader(std::shared_ptr<UnifiedFactory> factory_)
    : factory(std::move(factory_)), manifestBytesLeft(ManifestReader::scanLimit()) {
    xmlInitParser();
}

LibraryLoader::~LibraryLoader() = default;

// Records are appended in the order the sub-folders are listed, and that order decides which
// library answers for a key listed twice. Earlier records are not dropped: a second scan without
// clearRecords adds new ones behind them, and the older ones go on answering.
void LibraryLoader::LoadManifests() {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::LoadManifests";
    PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction, "Commencing Zephel Library Loading");
    // The readers of one scan all point at this one counter, so it is refilled at the start;
    // otherwise a repeated scan would begin with what the last one left.
    manifestBytesLeft = ManifestReader::scanLimit();
    const std::string folder = TovikCoreUtils::FileUtils::getResourcesDirectory() +
                               TovikCoreUtils::FileUtils::FileSeparator() + "services";
    std::vector<std::string> subDirectories;
    TovikCoreUtils::FileUtils::getSubDirectories(folder, false, subDirectories);
    if (subDirectories.empty()) {
        // An empty list also answers a folder that cannot be read: say which it is.
        if (DIR* listing = ::opendir(folder.c_str()); listing != nullptr) {
            ::closedir(listing);
        } else {
            // Saved at once, because composing the message and logging it may call functions that
            // change errno.
            const int error = errno;
            PLEXA_LOADER_LOG(
                PLEXA_LOG_LEVEL_WARNING, kFunction,
                "Services folder " + folder +
                    " cannot be read, so no library is found: " + std::strerror(error));
        }
    }
    PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction,
                     std::string("Commencing Zephel Library Loading: ") + folder);
    for (const std::string& directory : subDirectories) {
        PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction,
                         std::string("Commencing Zephel Library Loading: ") + directory);
        // One manifest never ends the scan, whatever reading it throws.
        try {
            // processManifest already catches what reading throws; the handlers here cover the
            // steps before it, such as composing the path and opening the file.
            LoadLibraryManifest(directory);
        } catch (const std::exception& e) {
            PLEXA_LOADER_LOG(
                PLEXA_LOG_LEVEL_ERROR, kFunction,
                "Error while loading Services Library folder " + directory + ": " + e.what());
        } catch (...) {
            PLEXA_LOADER_LOG(
                PLEXA_LOG_LEVEL_ERROR, kFunction,
                "Error while loading Services Library folder " + directory + ": unknown exception");
        }
    }
    PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction, "Completed Zephel Library Loading");
}

void LibraryLoader::LoadLibraryManifest(const std::string& directory) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::LoadLibraryManifest";
    // The manifest carries the name of its folder: for ".../services/meeting" it is
    // ".../services/meeting/meeting.xml". Other XML files in the folder are not looked at.
    const std::string manifestPath = directory + TovikCoreUtils::FileUtils::FileSeparator() +
                                     TovikCoreUtils::FileUtils::getFileName(directory) + ".xml";
    PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction,
                     std::string("Processing file: ") + manifestPath);
    // Opening the manifest answers whether it exists in the common case; only when it cannot
    // be opened is existence asked separately (an unreadable manifest, or one that is no
    // regular file, exists, yet parses as nothing).
    ManifestReader reader(manifestPath, &manifestBytesLeft);
    const int fd = reader.open();
    if (fd < 0 && !TovikCoreUtils::FileUtils::fileExists(manifestPath)) {
        PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_ERROR, kFunction,
                         std::string("File: ") + manifestPath + " doesn't exists");
    } else {
        processManifest(manifestPath, reader, fd);
    }
    PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction, "Completed Processing");
}

// Takes one manifest by its path, whatever the file is called, and uses what remains of the byte
// allowance. The result of open() is passed on as it is: a file that yields no document ends in
// readRecord's error entry, not in a separate "doesn't exists" message.
void LibraryLoader::ProcessLibraryManifest(const std::string& manifestPath) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::ProcessLibraryManifest";
    if (manifestPath.empty()) {
        PLEXA_LOADER_LOG(
            PLEXA_LOG_LEVEL_ERROR, kFunction,
            std::string("Error while loading Services Library manifest file ") + manifestPath);
        return;
    }
    ManifestReader reader(manifestPath, &manifestBytesLeft);
    const int fd = reader.open();
    processManifest(manifestPath, reader, fd);
}

void LibraryLoader::processManifest(const std::string& manifestPath, ManifestReader& reader,
                                    int fd) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::ProcessLibraryManifest";
    // A single manifest never takes the scan down: whatever reading it throws, it is skipped
    // with an error entry.
    try {
        readRecord(manifestPath, reader, fd);
    } catch (const std::exception& e) {
        PLEXA_LOADER_LOG(
            PLEXA_LOG_LEVEL_ERROR, kFunction,
            "Error while loading Services Library manifest file " + manifestPath + ": " + e.what());
    } catch (...) {
        PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_ERROR, kFunction,
                         "Error while loading Services Library manifest file " + manifestPath +
                             ": unknown exception");
    }
}

// Fills a new record from the child elements of the root and appends it as the very last step, so
// an exception halfway leaves no partly filled record for the lookups to find.
void LibraryLoader::readRecord(const std::string& manifestPath, ManifestReader& reader, int fd) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::ProcessLibraryManifest";
    // The deleter frees the document on every way out, exceptions included; it is not called when
    // read() gives null.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(reader.read(fd), xmlFreeDoc);
    auto record = std::make_shared<LibraryRecord>();
    // A text longer than its bound is not taken: the manifest names something no installer
    // writes, and the record must not carry it around.
    auto bounded = [&](std::string text, size_t bound, const char* what) {
        // An oversized text becomes an empty one, and an empty name or path rejects the whole
        // manifest further down. An oversized listed name costs only that one entry.
        if (text.size() <= bound)
            return text;
        PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_ERROR, kFunction,
                         "Services Library Manifest " + manifestPath + " has a " + what +
                             " text of " + std::to_string(text.size()) + " bytes, more than " +
                             std::to_string(bound) + "; it is not used");
        return std::string();
    };
    // A listed name over its bound is left out of its list (the lists are independent).
    auto listedName = [&](std::string value, std::vector<std::string>& list,
                          std::string_view prefix) {
        // Measured before the prefix is added, so the bound applies to what the manifest says. The
        // call to bounded() serves only to write the log entry; its empty result is dropped.
        if (value.size() > kMaxNameLength) {
            bounded(std::move(value), kMaxNameLength, "listed name");
            return;
        }
        // Service and feature-set names are stored with the registry prefix, so the lookups by
        // name must be given the prefixed key. Authenticator names are stored bare.
        list.push_back(std::string(prefix) + value);
    };
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr) {
        PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_ERROR, kFunction, " ");
    } else {
        const std::string folder = manifestFolder(manifestPath);
        // Elements may come in any order and unknown ones are ignored. A repeated "name" or "path"
        // replaces the earlier one, while repeated lists add to what was gathered.
        for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            if (isElement(node, "name")) {
                record->name = bounded(reader.firstChildContent(node), kMaxNameLength, "name");
            } else if (isElement(node, "path")) {
                const std::string text =
                    bounded(reader.firstChildContent(node), kMaxPathLength, "path");
                if (text.empty()) {
                    record->path.clear();
                } else {
                    // The path is relative to the manifest and given without its extension:
                    // "lib/meeting" in "/opt/services/meeting" becomes
                    // "/opt/services/meeting/lib/meeting.so".
                    record->path = absoluteLibraryPath(folder + "/" + text + ".so");
                    if (text.front() == '/') {
                        PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_WARNING, kFunction,
                                         "Services Library Manifest " + manifestPath +
                                             " gives the absolute path " + text +
                                             "; it is taken below the manifest's folder as " +
                                             record->path);
                    }
                    if (text == "SystemService")
                        TovikCoreUtils::SystemUtils::addLibrarySearchPath(record->path);
                }
            } else if (isElement(node, "services")) {
                // Names and ids go to separate lists that are not paired: an item with only an id
                // adds no name, so equal positions in the two lists need not belong to the same
                // service. Each list is searched on its own.
                forEachItemAttribute(node, "service", [&](const xmlAttr* a, std::string v) {
                    if (isAttribute(a, "name"))
                        listedName(std::move(v), record->serviceNames, kRegistryKeyPrefix);
                    else if (isAttribute(a, "id"))
                        record->serviceIds.push_back(parseId(v));
                });
            } else if (isElement(node, "featuresets")) {
                forEachItemAttribute(node, "featureset", [&](const xmlAttr* a, std::string v) {
                    if (isAttribute(a, "name"))
                        listedName(std::move(v), record->featureSetNames, kRegistryKeyPrefix);
                    else if (isAttribute(a, "id"))
                        record->featureSetIds.push_back(parseId(v));
                });
            } else if (isElement(node, "authenticators")) {
                forEachItemAttribute(node, "authenticator", [&](const xmlAttr* a, std::string v) {
                    if (isAttribute(a, "id"))
                        record->authenticatorIds.push_back(parseId(v));
                    else if (isAttribute(a, "name"))
                        listedName(std::move(v), record->authenticatorNames, "");
                });
            }
        }
    }
    // Tested after the loop since the elements may come in any order. Both are needed later: the
    // path to open the library and the name to form its injection entry.
    if (record->path.empty() || record->name.empty()) {
        PLEXA_LOADER_LOG(
            PLEXA_LOG_LEVEL_ERROR, kFunction,
            std::string("No library specified in Services Library Manifest ") + manifestPath);
        return;
    }
    // Must come before the push, which moves the record away.
    warnAboutShadowedKeys(manifestPath, *record);
    records.push_back(std::move(record));
}

// For each key kind, the manifest that listed a key first.
struct LibraryLoader::ListedKeys {
    // Services, feature sets and authenticators are separate key spaces, and so are names and ids:
    // service id 7 and feature set id 7 do not clash. The mapped value is the path of the manifest
    // that listed the key first.
    struct Kind {
        const char* what;  // "service name", ...
        std::unordered_map<std::string, std::string> names;
        std::unordered_map<unsigned int, std::string> ids;
    };
    // These words begin the warning text; " name " or " id " and the key are added to them, giving
    // for example "service id 7".
    Kind services{"service", {}, {}};
    Kind featureSets{"feature set", {}, {}};
    Kind authenticators{"authenticator", {}, {}};
};

// Only reports: that the first listing wins comes from the order of the records, which findRecord
// searches from the front. Emplace never overwrites an entry, so when manifests A, B and C all
// list id 7, both B and C are reported against A.
void LibraryLoader::warnAboutShadowedKeys(const std::string& manifestPath,
                                          const LibraryRecord& record) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::ProcessLibraryManifest";
    if (!listed)
        listed = std::make_unique<ListedKeys>();
    // Per earlier manifest: the first key it shadows here and how many there are.
    struct Shadowed {
        std::string firstKey;
        size_t count = 0;
    };
    std::vector<std::pair<std::string, Shadowed>> shadowed;
    auto note = [&](const std::string& earlier, const std::string& key) {
        // A key repeated within one manifest, or a manifest processed a second time, shadows
        // nothing of another manifest and gives no warning.
        if (earlier == manifestPath)
            return;
        auto it = std::find_if(shadowed.begin(), shadowed.end(),
                               [&](const auto& entry) { return entry.first == earlier; });
        if (it == shadowed.end()) {
            // Grouping by the earlier manifest gives one log entry per pair of manifests. Three
            // shared keys are logged as the first key followed by "(and 2 more)".
            shadowed.push_back({earlier, Shadowed{key, 1}});
        } else {
            ++it->second.count;
        }
    };
    auto names = [&](ListedKeys::Kind& kind, const std::vector<std::string>& list, bool prefixed,
                     bool anyCase) {
        for (const std::string& entry : list) {
            std::string key = prefixed ? std::string(nameOfRegistryKey(entry)) : entry;
            // Authenticator names are folded because LoadAuthenticator ignores case: two spellings
            // that differ only in case are the same key there. The message keeps the spelling of
            // the manifest.
            std::string folded = key;
            if (anyCase) {
                for (char& c : folded)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            auto [it, inserted] = kind.names.emplace(std::move(folded), manifestPath);
            if (!inserted)
                note(it->second, std::string(kind.what) + " name " + key);
        }
    };
    auto ids = [&](ListedKeys::Kind& kind, const std::vector<unsigned int>& list) {
        for (unsigned int id : list) {
            auto [it, inserted] = kind.ids.emplace(id, manifestPath);
            if (!inserted)
                note(it->second, std::string(kind.what) + " id " + std::to_string(id));
        }
    };
    names(listed->services, record.serviceNames, true, false);
    ids(listed->services, record.serviceIds);
    names(listed->featureSets, record.featureSetNames, true, false);
    ids(listed->featureSets, record.featureSetIds);
    names(listed->authenticators, record.authenticatorNames, false, true);
    ids(listed->authenticators, record.authenticatorIds);
    for (const auto& [earlier, what] : shadowed) {
        std::string text =
            "Services Library Manifest " + manifestPath + " lists the " + what.firstKey;
        if (what.count > 1)
            text += " (and " + std::to_string(what.count - 1) + " more)";
        text += " already listed by " + earlier + "; the first listing is used";
        PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_WARNING, kFunction, text);
    }
}

// Decides what a thread that needs the library has to do. It waits while another thread loads it,
// then answers Loaded, Load, LoadingHere or, after the time limit, GaveUp. With `claim` the answer
// Load also marks the record as being loaded by this thread under the same lock, so two threads
// cannot both start the load.
LibraryLoader::LoadNeed LibraryLoader::awaitLoad(LibraryRecord& record, bool claim) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(record.stateMutex);
    // Reads the state and the loading thread, so it may run only with the mutex held. A load by
    // this very thread counts as settled: an injection entry that looks up a key of its own
    // library would otherwise wait for itself.
    auto settled = [&] {
        return record.state != LibraryLoadState::Loading || record.loadingThread == self;
    };
    if (!settled()) {
        // Released while logging so that the loading thread is not held up. The state may change
        // meanwhile, which is harmless because wait_for tests the condition again before it
        // sleeps.
        lock.unlock();
        static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::awaitLoad";
        PLEXA_LOG_DEBUG(
            logger, kFile, kFunction,
            "Waiting for the loading of Services Library " << record.path << " on another thread");
        const std::chrono::milliseconds limit = injectionWaitLimit();
        const auto start = std::chrono::steady_clock::now();
        lock.lock();
        if (!record.stateChanged.wait_for(lock, limit, settled)) {
            lock.unlock();
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            PLEXA_LOG_WARNING(logger, kFile, kFunction,
                              "Stopped waiting for the loading of Services Library "
                                  << record.path << " on another thread: thread \""
                                  << plexa::getThreadName() << "\" (" << std::this_thread::get_id()
                                  << ") waited " << waited.count() << " ms, the limit is "
                                  << limit.count()
                                  << " ms; answering from what is registered so far");
            // The load itself goes on in the other thread; just this lookup stops waiting and
            // starts nothing of its own.
            return LoadNeed::GaveUp;
        }
    }
    // After the wait, Loading can only mean a load by this thread. The test must come before the
    // one on the handle, which is already set while the injection entry runs.
    if (record.state == LibraryLoadState::Loading)
        return LoadNeed::LoadingHere;
    // Judged by the handle, not by the state: a library without an entry, or whose entry threw,
    // stays open and is not injected again. A file that failed to open left no handle, so the next
    // request tries it anew.
    if (loadModule(record) != nullptr)
        return LoadNeed::Loaded;
    if (claim) {
        record.state = LibraryLoadState::Loading;
        record.loadingThread = self;
        record.error.clear();
    }
    return LoadNeed::Load;
}

// Ends a load: state, error and owner change together under the lock, so a reader never sees the
// new state with the old error.
void LibraryLoader::setLoadState(LibraryRecord& record, LibraryLoadState state, std::string error) {
    {
        std::lock_guard<std::mutex> lock(record.stateMutex);
        record.state = state;
        record.error = std::move(error);
        record.loadingThread = std::thread::id();
    }
    // Notified after the lock is released, so woken threads do not at once block on the mutex. All
    // are woken because several lookups may wait for the same library.
    record.stateChanged.notify_all();
}

bool LibraryLoader::LoadLib(std::shared_ptr<LibraryRecord> record) {
    const std::int64_t started = plexa::SteadyClock::now();
    const bool loaded = openLibrary(record);
    // Recorded for a failed load as well, so the time includes the file check and a dlopen that
    // did not succeed.
    recordDuration(*record, "load ", started, record->loadTime);
    return loaded;
}

void LibraryLoader::recordDuration(LibraryRecord& record, const char* what, std::int64_t started,
                                   std::chrono::nanoseconds& into) {
    const std::int64_t took = plexa::SteadyClock::now() - started;
    {
        // The lock covers only the stored figure, not the trace entry. The entry's name is
        // composed only when tracing is on.
        std::lock_guard<std::mutex> lock(record.stateMutex);
        into = std::chrono::nanoseconds(took);
    }
    if (plexa::TraceRecorder::enabled())
        plexa::TraceRecorder::record(plexa::TraceRecorder::Category::Load, what + record.name,
                                     started, took);
}

// On success the state stays Loading, since the library counts as ready only after its injection
// entry has run. On failure the final state is set here and InjectLibrary is not called.
bool LibraryLoader::openLibrary(const std::shared_ptr<LibraryRecord>& record) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::LoadLib";
    PLEXA_LOG_INFO(logger, kFile, kFunction,
                   "Commencing Loading Services Library " << record->path);
    // dlopen maps a file it is given unchecked: a truncated file faults the process when the
    // mapping is touched and a FIFO blocks it for ever, so the file is checked first.
    bool unversioned = false;
    std::string refusal = refusalOf(ElfImage::inspect(record->path), record->path, unversioned);
    if (!refusal.empty()) {
        PLEXA_LOG_ERROR(
            logger, kFile, kFunction,
            "Could not load Services Library " << record->path << ", last error: " << refusal);
        setLoadState(*record, LibraryLoadState::LoadFailed, std::move(refusal));
        return false;
    }
    if (unversioned) {
        PLEXA_LOG_WARNING(logger, kFile, kFunction,
                          "Services Library "
                              << record->path
                              << " records no framework version; it is loaded unchecked");
    }
    // RTLD_NOW resolves the symbols at once, so a missing one fails here with a text and not later
    // in the middle of a call. RTLD_LOCAL keeps the plug-in's symbols from being used to resolve
    // those of libraries loaded after it.
    void* module = dlopen(record->path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // Read once and copied: reading dlerror clears it, so a second call would give null. The
        // null test matters because a std::string must not be made from a null pointer.
        const char* error = dlerror();
        std::string text = error != nullptr ? error : "";
        PLEXA_LOG_ERROR(
            logger, kFile, kFunction,
            "Could not load Services Library " << record->path << ", last error: " << text);
        setLoadState(*record, LibraryLoadState::LoadFailed, std::move(text));
        return false;
    }
    // From here on awaitLoad no longer answers Load for this record, even if the injection fails.
    storeModule(*record, module);
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Completed Loading Services Library " << record->path);
    return true;
}

void LibraryLoader::InjectLibrary(std::shared_ptr<LibraryRecord> record) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::InjectLibrary";
    // For a library named "Meeting" the symbol is "InjectMeeting". It is looked up by this plain
    // text, so the plug-in must export it with C linkage.
    const std::string entryName = "Inject" + record->name;
    void* module = loadModule(*record);
    if (module == nullptr)
        return;
    dlerror();
    void* symbol = dlsym(module, entryName.c_str());
    if (symbol == nullptr) {
        PLEXA_LOG_WARNING(logger, kFile, kFunction,
                          "Services Library " << record->path << " has no entry " << entryName
                                              << "; nothing of it is registered");
        // The error text of this state is the name of the entry that was looked for. The library
        // is not closed.
        setLoadState(*record, LibraryLoadState::EntryMissing, entryName);
        return;
    }
    // Nothing can check the signature behind a symbol: the plug-in's function must take the
    // factory as a std::shared_ptr by value and return nothing.
    InjectEntry entry = reinterpret_cast<InjectEntry>(symbol);
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Commencing Injection for " << record->name);
    // A plug-in must not take the client down while it is loaded: what it registered before
    // failing stays registered, the failure is logged and loading goes on.
    bool failed = false;
    std::string failure;
    const std::int64_t started = plexa::SteadyClock::now();
    try {
        entry(factory);
    } catch (...) {
        // Described by kind, not by text: an exception with an empty message still failed.
        failed = true;
        failure = ExceptionDescriber::describeCurrent().text;
    }
    // Stored before the final state is set, so a thread woken by the state change already finds
    // the injection time in place.
    recordDuration(*record, "inject ", started, record->injectionTime);
    if (failed) {
        PLEXA_LOG_ERROR(logger, kFile, kFunction,
                        "Injection for " << record->name << " failed: " << failure);
        setLoadState(*record, LibraryLoadState::LoadFailed, std::move(failure));
        return;
    }
    // Set only after the entry has returned, so a waiting lookup goes on once everything the entry
    // registered is there.
    setLoadState(*record, LibraryLoadState::Injected, std::string());
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Completed Injection for " << record->name);
}

// Works in two passes. Off the dispatcher thread it queues a task that calls this same method
// again; on that thread it claims the record, opens the library and injects it. Plug-in entries
// called from here therefore run on the dispatcher thread.
void LibraryLoader::LoadAndInjectLibrary(std::shared_ptr<LibraryRecord> record) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::LoadAndInjectLibrary";
    std::shared_ptr<ServicesDispatcher> dispatcher = factory->getServicesDispatcher();
    PLEXA_LOG_INFO(logger, kFile, kFunction,
                   "Service Dispatcher: " << static_cast<const void*>(dispatcher.get()));
    if (dispatcher->checkForUpdateAccess()) {
        PLEXA_LOG_INFO(logger, kFile, kFunction, "Update access true");
        // Asked again although EnsureLoaded has just done so: several threads may have queued a
        // load of the same record, and all but the first must find it loaded and leave. This call
        // claims the record; the one in EnsureLoaded does not.
        if (awaitLoad(*record, true) != LoadNeed::Load)
            return;
        // Whatever ends the load, the record leaves Loading, so no lookup waits for ever.
        struct LoadEnd {
            LibraryRecord& record;
            ~LoadEnd() {
                // After a normal end the state is already final and nothing happens. The branch is
                // for an exception that leaves LoadLib or InjectLibrary early, such as running out
                // of memory.
                if (record.loadState() == LibraryLoadState::Loading)
                    setLoadState(record, LibraryLoadState::LoadFailed, "loading was interrupted");
            }
        } end{*record};
        if (LoadLib(record))
            InjectLibrary(record);
        return;
    }
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Update access false");
    // The task holds shared pointers to the loader and the record, so both outlive their time in
    // the queue. shared_from_this requires the loader itself to be owned by a std::shared_ptr.
    auto task = std::make_shared<FunctorTask<std::shared_ptr<LibraryRecord>, LibraryLoader>>(
        shared_from_this(), &LibraryLoader::LoadAndInjectLibrary, std::move(record),
        "LibraryLoader::LoadAndInjectLibrary");
    // A request dropped from the queue before it ran (the queue was cleared) loads nothing;
    // the caller's lookup then finds nothing, as for any other failure.
    try {
        dispatcher->enqueueBlock(task, false);
    } catch (const plexa::TaskDroppedError& e) {
        PLEXA_LOG_ERROR(logger, kFile, kFunction, e.what());
    }
}

// The answer tells how things stood before the call: Load means that a load was requested, not
// that it succeeded. The outcome is in the record's state. No claim is made here because the load
// may have to run on another thread.
LibraryLoader::LoadNeed LibraryLoader::EnsureLoaded(const std::shared_ptr<LibraryRecord>& record) {
    const LoadNeed need = awaitLoad(*record, false);
    if (need == LoadNeed::Load)
        LoadAndInjectLibrary(record);
    return need;
}

void LibraryLoader::setInjectionWaitLimit(std::chrono::milliseconds limit) {
    // Zero and negative limits select the default and large ones are cut: -5 becomes 10000 ms, and
    // 7200000 becomes 3600000.
    if (limit <= std::chrono::milliseconds::zero())
        limit = kDefaultInjectionWaitLimit;
    limit = std::min(limit, kMaxInjectionWaitLimit);
    // Relaxed order is enough as the number stands alone and guards no other data. The limit is
    // shared by all loaders of the process; a wait that has begun keeps the one it read.
    injectionWaitLimitMs.store(limit.count(), std::memory_order_relaxed);
}

std::chrono::milliseconds LibraryLoader::injectionWaitLimit() {
    return std::chrono::milliseconds(injectionWaitLimitMs.load(std::memory_order_relaxed));
}

namespace {

// The shared pattern of the six lookups: the first record whose list holds a match.
template <typename List, typename Match>
std::shared_ptr<LibraryRecord> findRecord(
    const std::vector<std::shared_ptr<LibraryRecord>>& records, List LibraryRecord::*list,
    Match match) {
    // The front-to-back search is what makes the first listing win; a later record with the same
    // key is never reached, even if the first one's library failed to load.
    for (const auto& record : records) {
        for (const auto& entry : (*record).*list) {
            if (match(entry))
                return record;
        }
    }
    return nullptr;
}

}  // namespace

namespace {

// The six lookups: find the first record listing the key; load it unless already loaded.
template <typename List, typename Key, typename Match>
void loadFirstMatch(LibraryLoader& loader,
                    const std::vector<std::shared_ptr<LibraryRecord>>& records,
                    List LibraryRecord::*list, const Key& key, Match match, const char* function,
                    const char* kind, const char* missText) {
    // Held by its own shared pointer, so the record stays valid during the load even if
    // clearRecords empties the list meanwhile. Nothing is returned: the caller has to look in the
    // registry afterwards to learn whether the key is now there.
    std::shared_ptr<LibraryRecord> record = findRecord(records, list, match);
    if (!record) {
        PLEXA_LOG_ERROR(logger, kFile, function, missText << key);
        return;
    }
    const LibraryLoader::LoadNeed need = loader.EnsureLoaded(record);
    // Load and GaveUp are left out because the load and the wait write their own log entries.
    if (need == LibraryLoader::LoadNeed::Loaded || need == LibraryLoader::LoadNeed::LoadingHere) {
        PLEXA_LOG_DEBUG(logger, kFile, function, kind << key << " is already loaded");
    }
}

bool sameId(unsigned int a, unsigned int b) {
    return a == b;
}

}  // namespace

// The comparison is exact, case included, and against the stored form, so `name` must carry the
// registry prefix.
void LibraryLoader::LoadService(const std::string& name) {
    loadFirstMatch(
        *this, records, &LibraryRecord::serviceNames, name,
        [&](const std::string& entry) { return entry == name; },
        "PlexaUnified::LibraryLoader::LoadService", "The service ",
        "Unable to find service matching the name: ");
}

// Compares with the ids as parseId read them, so id 0 also matches a service whose id attribute
// held no digits.
void LibraryLoader::LoadService(unsigned int id) {
    loadFirstMatch(
        *this, records, &LibraryRecord::serviceIds, id,
        [&](unsigned int entry) { return sameId(entry, id); },
        "PlexaUnified::LibraryLoader::LoadService", "The service ",
        "Unable to find service matching the name ");
}

void LibraryLoader::LoadFeatureSet(const std::string& name) {
    loadFirstMatch(
        *this, records, &LibraryRecord::featureSetNames, name,
        [&](const std::string& entry) { return entry == name; },
        "PlexaUnified::LibraryLoader::LoadFeatureSet", "The feature set ",
        "Unable to find feature set matching the name ");
}

void LibraryLoader::LoadFeatureSet(unsigned int id) {
    loadFirstMatch(
        *this, records, &LibraryRecord::featureSetIds, id,
        [&](unsigned int entry) { return sameId(entry, id); },
        "PlexaUnified::LibraryLoader::LoadFeatureSet", "The feature set ",
        "Unable to find feature set matching the ID: ");
}

void LibraryLoader::LoadAuthenticator(const std::string& name) {
    loadFirstMatch(
        *this, records, &LibraryRecord::authenticatorNames, name,
        [&](const std::string& entry) {
            // Must ignore case in the same way as the folding in warnAboutShadowedKeys, or the
            // warnings would no longer match what a lookup picks.
            return TovikCoreUtils::caseInsensitiveStringCompare(entry, name) == 0;
        },
        "PlexaUnified::LibraryLoader::LoadAuthenticator", "The authenticator ",
        "Unable to find authenticator matching the name: ");
}

void LibraryLoader::LoadAuthenticator(unsigned int id) {
    loadFirstMatch(
        *this, records, &LibraryRecord::authenticatorIds, id,
        [&](unsigned int entry) { return sameId(entry, id); },
        "PlexaUnified::LibraryLoader::LoadAuthenticator", "The authenticator ",
        "Unable to find authenticator matching the ID: ");
}

// Only searches and never starts a load; null when no manifest lists the id.
std::shared_ptr<LibraryRecord> LibraryLoader::findRecordByServiceId(unsigned int id) {
    return findRecord(records, &LibraryRecord::serviceIds,
                      [&](unsigned int entry) { return entry == id; });
}

// Both are emptied together: keys left in `listed` would make the next scan warn about manifests
// whose records are gone. Libraries already open are not closed.
void LibraryLoader::clearRecords() {
    records.clear();
    listed.reset();
}

}  // namespace PlexaUnified
