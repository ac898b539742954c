// Finds plug-in libraries through their manifests and loads them on first demand.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "framework/LibraryRecord.h"

namespace PlexaUnified {

class ManifestReader;
class UnifiedFactory;

// Reads one XML manifest per subfolder of the resources directory's "services" folder into a
// LibraryRecord, and loads a plug-in library only when something it provides is asked for:
// then it opens the library file and calls the library's entry "Inject" + name with the
// factory, in which the library registers its objects.
//
// Manifest (the root element's name is not examined; only child elements of the root count):
//
//   <library>
//     <name>ContactPlugin</name>              entry "InjectContactPlugin"
//     <path>ContactPlugin</path>              <manifest folder>/ContactPlugin.so
//     <services><service name="ContactService" id="12"/></services>
//     <featuresets><featureset name="Contacts" id="40"/></featuresets>
//     <authenticators><authenticator name="Raven" id="1201"/></authenticators>
//   </library>
//
// Loading and injection happen only on the services dispatcher's thread: called there they
// run directly; called elsewhere they are queued as a blocking task and the caller waits until
// the dispatcher thread has pumped it. Libraries are never unloaded.
//
// Each record's load runs once: while it is in progress the record's state is Loading (see
// LibraryRecord::loadState). A lookup for that record from another thread waits until the
// load has finished, with no lock held while plug-in code runs, and then answers from what the
// injection registered; a lookup from the loading thread itself (an injection entry asking
// for something of its own library, or of a library whose injection is asking for it in
// turn) returns at once and finds what is registered so far. The wait is bounded
// (injectionWaitLimit, 10 s unless the host sets it): past the bound the waiting lookup logs
// a warning naming the library, its thread and the time waited, and answers from what is
// registered so far, so a thread the injection entry waits for cannot hang the entry for ever.
//
// Before a library file is handed to dlopen it is checked (ElfImage): a file that is no
// regular file, no ELF shared object of this machine, or whose segments reach beyond its end
// is refused, as is one that records a framework version this framework cannot host (while
// 0.x: another major or minor version) or that needs another libPlexaUnified SONAME. A refusal
// is logged as dlopen's failures are and leaves the record LoadFailed; a library without a
// version record loads with a warning.
//
// Manifests are read by ManifestReader, which refuses special files, oversized, compressed or
// entity-declaring documents and documents beyond its depth and attribute limits. Name texts
// are taken up to 1 024 bytes, path texts up to 4 096. A name or id an earlier manifest listed
// keeps its first listing, with a warning naming both manifests; an absolute path text is taken
// below the manifest's folder, with a warning.
//
// Every failure is logged (logger "library-loader") and swallowed; nothing is thrown, also
// not when reading one manifest throws (it is skipped with an error entry).
//
// Thread-safety: the lookups (Load...) may be called from any thread; `records` is read
// without a lock, so LoadManifests and Reset must not overlap a lookup. Must be owned by a
// std::shared_ptr (a request from another thread needs shared_from_this()).
class LibraryLoader : public std::enable_shared_from_this<LibraryLoader> {
public:
    // Keeps an owning handle of the factory; UnifiedFactory::Reset breaks the cycle.
    explicit LibraryLoader(std::shared_ptr<UnifiedFactory> factory);
    ~LibraryLoader();
    LibraryLoader(const LibraryLoader&) = delete;
    LibraryLoader& operator=(const LibraryLoader&) = delete;

    // Reads the manifest of every subfolder of <resources>/services; loads no library.
    void LoadManifests();
    // Reads <directory>/<last component of directory>.xml if it exists.
    void LoadLibraryManifest(const std::string& directory);
    // Parses one manifest and appends its record unless it lacks a name or a path.
    void ProcessLibraryManifest(const std::string& manifestPath);

    // Checks the record's library file and opens it; true on success. On failure logs why (the
    // check's reason or the dlerror text), marks the record LoadFailed with it and leaves it
    // unloaded, so the next request tries again.
    bool LoadLib(std::shared_ptr<LibraryRecord> record);
    // LoadLib's checks and dlopen, without the timing.
    bool openLibrary(const std::shared_ptr<LibraryRecord>& record);
    // Stores how long a step that began at `started` took into `into` (under the record's
    // lock) and, while tracing, records it as a load event named `what` + the library name.
    static void recordDuration(LibraryRecord& record, const char* what, std::int64_t started,
                               std::chrono::nanoseconds& into);
    // Calls the library's entry "Inject" + name with the factory and marks the record Injected
    // (LoadFailed with the text of an exception the entry threw). Without the entry it logs a
    // warning naming it and marks the record EntryMissing.
    void InjectLibrary(std::shared_ptr<LibraryRecord> record);
    // Loads and injects the record's library on the dispatcher thread (see above).
    void LoadAndInjectLibrary(std::shared_ptr<LibraryRecord> record);
    // What a lookup found when it asked for a record's library.
    enum class LoadNeed {
        Load,         // it was not loaded: EnsureLoaded loaded it (or tried to)
        Loaded,       // loaded already
        LoadingHere,  // being loaded by the calling thread, further up its stack
        GaveUp,       // being loaded by another thread for longer than the wait limit
    };
    // LoadAndInjectLibrary unless the record's library is loaded; first waits, up to
    // injectionWaitLimit(), for a load in progress on another thread.
    LoadNeed EnsureLoaded(const std::shared_ptr<LibraryRecord>& record);

    // How long a lookup waits for another thread's load of the library it needs. Process-wide;
    // 0 or less restores the default of 10 s, more than an hour is taken as an hour.
    // Thread-safe; a wait already begun keeps its limit.
    static void setInjectionWaitLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds injectionWaitLimit();

    // Load the library of the first record listing the key, unless already loaded. Name keys
    // of services and feature sets are "class " + name and compared exactly; authenticator
    // names are compared ignoring letter case.
    void LoadService(const std::string& name);
    void LoadService(unsigned int id);
    void LoadFeatureSet(const std::string& name);
    void LoadFeatureSet(unsigned int id);
    void LoadAuthenticator(const std::string& name);
    void LoadAuthenticator(unsigned int id);

    // The first record whose service ids hold the id, or an empty handle.
    std::shared_ptr<LibraryRecord> findRecordByServiceId(unsigned int id);

    // Drops every record (the factory's Reset).
    void clearRecords();

    // The records in the order their manifests were read.
    const std::vector<std::shared_ptr<LibraryRecord>>& getRecords() const { return records; }

private:
    // Waits (bounded) while another thread loads the record, then tells whether it must be
    // loaded.
    // With `claim` a record that must be loaded is marked Loading by the calling thread.
    static LoadNeed awaitLoad(LibraryRecord& record, bool claim);
    // Moves the record to `state` with `error` and wakes the lookups waiting for it.
    static void setLoadState(LibraryRecord& record, LibraryLoadState state, std::string error);

    // ProcessLibraryManifest for a manifest already opened by `reader` as `fd` (closed here;
    // negative when it could not be opened). Nothing it throws leaves it.
    void processManifest(const std::string& manifestPath, ManifestReader& reader, int fd);
    void readRecord(const std::string& manifestPath, ManifestReader& reader, int fd);
    // Logs one warning per earlier manifest that listed a name or id the record lists too.
    void warnAboutShadowedKeys(const std::string& manifestPath, const LibraryRecord& record);

    struct ListedKeys;

    std::shared_ptr<UnifiedFactory> factory;
    std::vector<std::shared_ptr<LibraryRecord>> records;
    std::unique_ptr<ListedKeys> listed;  // which manifest listed each key first
    std::size_t manifestBytesLeft;       // of the scan's total (ManifestReader::scanLimit)
};

}  // namespace PlexaUnified
