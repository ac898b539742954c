// Reads the library manifests and loads plug-in libraries on the dispatcher thread.
#include "framework/internal/LibraryLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <exception>
#include <functional>
#include <limits>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "TovikCoreUtils/FileUtils.h"
#include "TovikCoreUtils/StringUtils.h"
#include "TovikCoreUtils/SystemUtils.h"
#include "foundation/Logging.h"
#include "foundation/TaskDroppedError.h"
#include "framework/RegistryKey.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedException.h"
#include "framework/UnifiedFactory.h"
#include "framework/internal/FunctorTask.h"

namespace PlexaUnified {

namespace {

PlexaLogger* const logger = PlexaLogger_getLogger("library-loader");
constexpr const char* kFile = "src/framework/LibraryLoader";

using InjectEntry = void (*)(std::shared_ptr<UnifiedFactory>);

// The scan writes several entries per manifest, all fixed texts plus a path: they are composed
// by concatenation rather than through a string stream.
#define PLEXA_LOADER_LOG(level, function, text) \
    PlexaLog(logger, (level), kFile, __LINE__, (function), (text))

// The module handle is written on the dispatcher thread and read by lookups on any thread.
void* loadModule(LibraryRecord& record) {
    return std::atomic_ref<void*>(record.module).load(std::memory_order_acquire);
}

void storeModule(LibraryRecord& record, void* module) {
    std::atomic_ref<void*>(record.module).store(module, std::memory_order_release);
}

// The concatenated text and CDATA children of an attribute; empty without children.
std::string getAttributeValue(const xmlAttr* attribute) {
    std::string value;
    for (const xmlNode* child = attribute->children; child != nullptr; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
            child->content != nullptr) {
            value += reinterpret_cast<const char*>(child->content);
        }
    }
    return value;
}

// The content of the element's first child node; empty when the element has no child.
std::string firstChildContent(const xmlNode* element) {
    if (element->children == nullptr)
        return std::string();
    xmlChar* content = xmlNodeGetContent(element->children);
    if (content == nullptr)
        return std::string();
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

// An id as atoi reads it (leading white space, an optional sign, leading decimal digits; 0
// without digits), but defined for every input: the number is taken modulo 2^32.
unsigned int parseId(const std::string& text) {
    size_t i = 0;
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
    return negative ? 0u - value : value;
}

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

int openManifest(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// Parses the manifest open as `fd` (negative: it could not be opened); null when it cannot be
// read or parsed. The file is read in one go and parsed from memory with its path as base
// URL, which gives the same document as xmlReadFile(path) at a fraction of the cost; a
// gzip-compressed file, which only xmlReadFile inflates, is handed to it. Manifests are local
// files: network access stays off, so a manifest cannot make the client fetch anything.
xmlDoc* readManifest(const std::string& path, int fd) {
    constexpr int kOptions = XML_PARSE_NONET;
    FileDescriptor file(fd);
    if (file.fd < 0)
        return nullptr;
    std::string content;
    struct stat status {};
    if (::fstat(file.fd, &status) == 0 && status.st_size > 0)
        content.reserve(static_cast<size_t>(status.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    if (content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0x1f &&
        static_cast<unsigned char>(content[1]) == 0x8b) {
        return xmlReadFile(path.c_str(), nullptr, kOptions);
    }
    if (content.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    return xmlReadMemory(content.data(), static_cast<int>(content.size()), path.c_str(), nullptr,
                         kOptions);
}

// The folder holding a manifest. For the usual "<folder>/<name>.xml" this is the text before
// the last separator, without going through path parsing; other forms ask FileUtils.
std::string manifestFolder(const std::string& manifestPath) {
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

LibraryLoader::LibraryLoader(std::shared_ptr<UnifiedFactory> factory_)
    : factory(std::move(factory_)) {
    xmlInitParser();
}

LibraryLoader::~LibraryLoader() = default;

void LibraryLoader::LoadManifests() {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::LoadManifests";
    PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction, "Commencing Zephel Library Loading");
    const std::string folder = TovikCoreUtils::FileUtils::getResourcesDirectory() +
                               TovikCoreUtils::FileUtils::FileSeparator() + "services";
    std::vector<std::string> subDirectories;
    TovikCoreUtils::FileUtils::getSubDirectories(folder, false, subDirectories);
    PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction,
                     std::string("Commencing Zephel Library Loading: ") + folder);
    for (const std::string& directory : subDirectories) {
        PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction,
                         std::string("Commencing Zephel Library Loading: ") + directory);
        LoadLibraryManifest(directory);
    }
    PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction, "Completed Zephel Library Loading");
}

void LibraryLoader::LoadLibraryManifest(const std::string& directory) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::LoadLibraryManifest";
    const std::string manifestPath = directory + TovikCoreUtils::FileUtils::FileSeparator() +
                                     TovikCoreUtils::FileUtils::getFileName(directory) + ".xml";
    PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction,
                     std::string("Processing file: ") + manifestPath);
    // Opening the manifest answers whether it exists in the common case; only when it cannot
    // be opened is existence asked separately (an unreadable manifest exists, yet parses as
    // nothing).
    const int fd = openManifest(manifestPath);
    if (fd < 0 && !TovikCoreUtils::FileUtils::fileExists(manifestPath)) {
        PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_ERROR, kFunction,
                         std::string("File: ") + manifestPath + " doesn't exists");
    } else {
        processManifest(manifestPath, fd);
    }
    PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_INFO, kFunction, "Completed Processing");
}

void LibraryLoader::ProcessLibraryManifest(const std::string& manifestPath) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::ProcessLibraryManifest";
    if (manifestPath.empty()) {
        PLEXA_LOADER_LOG(
            PLEXA_LOG_LEVEL_ERROR, kFunction,
            std::string("Error while loading Services Library manifest file ") + manifestPath);
        return;
    }
    processManifest(manifestPath, openManifest(manifestPath));
}

void LibraryLoader::processManifest(const std::string& manifestPath, int fd) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::ProcessLibraryManifest";
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(readManifest(manifestPath, fd),
                                                          xmlFreeDoc);
    auto record = std::make_shared<LibraryRecord>();
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr) {
        PLEXA_LOADER_LOG(PLEXA_LOG_LEVEL_ERROR, kFunction, " ");
    } else {
        const std::string folder = manifestFolder(manifestPath);
        for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            if (isElement(node, "name")) {
                record->name = firstChildContent(node);
            } else if (isElement(node, "path")) {
                const std::string text = firstChildContent(node);
                if (text.empty()) {
                    record->path.clear();
                } else {
                    record->path = absoluteLibraryPath(folder + "/" + text + ".so");
                    if (text == "SystemService")
                        TovikCoreUtils::SystemUtils::addLibrarySearchPath(record->path);
                }
            } else if (isElement(node, "services")) {
                forEachItemAttribute(node, "service", [&](const xmlAttr* a, std::string v) {
                    if (isAttribute(a, "name"))
                        record->serviceNames.push_back(std::string(kRegistryKeyPrefix) + v);
                    else if (isAttribute(a, "id"))
                        record->serviceIds.push_back(parseId(v));
                });
            } else if (isElement(node, "featuresets")) {
                forEachItemAttribute(node, "featureset", [&](const xmlAttr* a, std::string v) {
                    if (isAttribute(a, "name"))
                        record->featureSetNames.push_back(std::string(kRegistryKeyPrefix) + v);
                    else if (isAttribute(a, "id"))
                        record->featureSetIds.push_back(parseId(v));
                });
            } else if (isElement(node, "authenticators")) {
                forEachItemAttribute(node, "authenticator", [&](const xmlAttr* a, std::string v) {
                    if (isAttribute(a, "id"))
                        record->authenticatorIds.push_back(parseId(v));
                    else if (isAttribute(a, "name"))
                        record->authenticatorNames.push_back(v);
                });
            }
        }
    }
    if (record->path.empty() || record->name.empty()) {
        PLEXA_LOADER_LOG(
            PLEXA_LOG_LEVEL_ERROR, kFunction,
            std::string("No library specified in Services Library Manifest ") + manifestPath);
        return;
    }
    records.push_back(std::move(record));
}

bool LibraryLoader::LoadLib(std::shared_ptr<LibraryRecord> record) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::LoadLib";
    PLEXA_LOG_INFO(logger, kFile, kFunction,
                   "Commencing Loading Services Library " << record->path);
    void* module = dlopen(record->path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = dlerror();
        PLEXA_LOG_ERROR(logger, kFile, kFunction,
                        "Could not load Services Library "
                            << record->path << ", last error: " << (error != nullptr ? error : ""));
        return false;
    }
    storeModule(*record, module);
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Completed Loading Services Library " << record->path);
    return true;
}

void LibraryLoader::InjectLibrary(std::shared_ptr<LibraryRecord> record) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::InjectLibrary";
    const std::string entryName = "Inject" + record->name;
    void* module = loadModule(*record);
    if (module == nullptr)
        return;
    dlerror();
    void* symbol = dlsym(module, entryName.c_str());
    if (symbol == nullptr)
        return;
    InjectEntry entry = reinterpret_cast<InjectEntry>(symbol);
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Commencing Injection for " << record->name);
    // A plug-in must not take the client down while it is loaded: what it registered before
    // failing stays registered, the failure is logged and loading goes on.
    try {
        entry(factory);
    } catch (const std::exception& e) {
        PLEXA_LOG_ERROR(logger, kFile, kFunction,
                        "Injection for " << record->name << " failed: " << e.what());
        return;
    } catch (const UnifiedException& e) {
        PLEXA_LOG_ERROR(logger, kFile, kFunction,
                        "Injection for " << record->name << " failed: " << e.getMessage());
        return;
    } catch (...) {
        PLEXA_LOG_ERROR(logger, kFile, kFunction,
                        "Injection for " << record->name << " failed: unknown exception");
        return;
    }
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Completed Injection for " << record->name);
}

void LibraryLoader::LoadAndInjectLibrary(std::shared_ptr<LibraryRecord> record) {
    static constexpr const char* kFunction = "PlexaUnified::LibraryLoader::LoadAndInjectLibrary";
    std::shared_ptr<ServicesDispatcher> dispatcher = factory->getServicesDispatcher();
    PLEXA_LOG_INFO(logger, kFile, kFunction,
                   "Service Dispatcher: " << static_cast<const void*>(dispatcher.get()));
    if (dispatcher->checkForUpdateAccess()) {
        PLEXA_LOG_INFO(logger, kFile, kFunction, "Update access true");
        if (loadModule(*record) == nullptr && LoadLib(record))
            InjectLibrary(record);
        return;
    }
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Update access false");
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

namespace {

// The shared pattern of the six lookups: the first record whose list holds a match.
template <typename List, typename Match>
std::shared_ptr<LibraryRecord> findRecord(
    const std::vector<std::shared_ptr<LibraryRecord>>& records, List LibraryRecord::*list,
    Match match) {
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
    std::shared_ptr<LibraryRecord> record = findRecord(records, list, match);
    if (!record) {
        PLEXA_LOG_ERROR(logger, kFile, function, missText << key);
        return;
    }
    if (loadModule(*record) == nullptr) {
        loader.LoadAndInjectLibrary(record);
    } else {
        PLEXA_LOG_DEBUG(logger, kFile, function, kind << key << " is already loaded");
    }
}

bool sameId(unsigned int a, unsigned int b) {
    return a == b;
}

}  // namespace

void LibraryLoader::LoadService(const std::string& name) {
    loadFirstMatch(
        *this, records, &LibraryRecord::serviceNames, name,
        [&](const std::string& entry) { return entry == name; },
        "PlexaUnified::LibraryLoader::LoadService", "The service ",
        "Unable to find service matching the name: ");
}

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

std::shared_ptr<LibraryRecord> LibraryLoader::findRecordByServiceId(unsigned int id) {
    return findRecord(records, &LibraryRecord::serviceIds,
                      [&](unsigned int entry) { return entry == id; });
}

void LibraryLoader::clearRecords() {
    records.clear();
}

}  // namespace PlexaUnified
