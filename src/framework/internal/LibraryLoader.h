// Finds plug-in libraries through their manifests and loads them on first demand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/LibraryRecord.h"

namespace PlexaUnified {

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
// Every failure is logged (logger "library-loader") and swallowed; nothing is thrown.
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

    // Opens the record's library; true on success. On failure logs the dlerror text and leaves
    // the record unloaded, so the next request tries again.
    bool LoadLib(std::shared_ptr<LibraryRecord> record);
    // Calls the library's entry "Inject" + name with the factory; nothing if it has none.
    void InjectLibrary(std::shared_ptr<LibraryRecord> record);
    // Loads and injects the record's library on the dispatcher thread (see above).
    void LoadAndInjectLibrary(std::shared_ptr<LibraryRecord> record);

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
    // ProcessLibraryManifest for a manifest already opened as `fd` (closed here; negative when
    // it could not be opened).
    void processManifest(const std::string& manifestPath, int fd);

    std::shared_ptr<UnifiedFactory> factory;
    std::vector<std::shared_ptr<LibraryRecord>> records;
};

}  // namespace PlexaUnified
