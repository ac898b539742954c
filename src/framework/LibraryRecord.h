// What one library manifest says about its plug-in library.
#pragma once

#include <string>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified {

// Plain data describing one plug-in library: its name, the absolute path of its file, what it
// provides and, once loaded, its module handle. Shared as std::shared_ptr<LibraryRecord>.
//
// The name lists and id lists are filled independently from the manifest: the i-th name and
// the i-th id need not belong to the same object, and every lookup searches one list only.
// Service and feature-set names carry the "class " prefix; authenticator names do not.
//
// Not thread-safe: filled while the manifests are read, then only read, except `module`,
// which the library loader sets on the dispatcher thread through an atomic access.
class PLEXA_EXPORT LibraryRecord {
public:
    LibraryRecord();
    LibraryRecord(const LibraryRecord& other);
    LibraryRecord& operator=(const LibraryRecord& other);
    ~LibraryRecord();

    std::string name;                             // library name; the entry is "Inject" + name
    std::string path;                             // absolute path of the library file
    std::vector<std::string> serviceNames;        // "class " + each service name
    std::vector<unsigned int> serviceIds;         // each service id
    std::vector<std::string> featureSetNames;     // "class " + each feature-set name
    std::vector<unsigned int> featureSetIds;      // each feature-set id
    std::vector<unsigned int> authenticatorIds;   // each authenticator id
    std::vector<std::string> authenticatorNames;  // each authenticator name, unprefixed
    void* module = nullptr;                       // dlopen handle; null until loaded
};

}  // namespace PlexaUnified
