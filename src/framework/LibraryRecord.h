/// @file
/// What one library manifest says about its plug-in library, and how far its loading got.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Export.h"
#include "framework/LibraryLoadState.h"

namespace PlexaUnified {

class LibraryLoader;

/// Plain data describing one plug-in library: its name, the absolute path of its file, what it
/// provides and, once loaded, its module handle. Shared as std::shared_ptr\<LibraryRecord>.
///
/// The name lists and id lists are filled independently from the manifest: the i-th name and
/// the i-th id need not belong to the same object, and every lookup searches one list only.
/// Service and feature-set names carry the "class " prefix; authenticator names do not.
///
/// Not thread-safe: filled while the manifests are read, then only read, except `module`,
/// which the library loader sets on the dispatcher thread through an atomic access, and the
/// load state, which loadState() and loadError() read under the record's own lock from any
/// thread. A copy carries the load state of the original at the time of copying.
class PLEXA_EXPORT LibraryRecord {
public:
    LibraryRecord();
    /// Copyable.
    ///@{
    LibraryRecord(const LibraryRecord& other);
    LibraryRecord& operator=(const LibraryRecord& other);
    ~LibraryRecord();
    ///@}

    /// How far the loading of this library got. Thread-safe.
    LibraryLoadState loadState() const;
    /// Why loading failed: the system's text for a library that could not be opened, or the
    /// injection entry's exception text, for LoadFailed; the name of the entry looked for
    /// ("Inject" + name) for EntryMissing; empty otherwise. Thread-safe.
    std::string loadError() const;

    /// How long the last attempt to open the library took (file checks and dlopen); zero until
    /// tried. Thread-safe.
    std::chrono::nanoseconds loadDuration() const;
    /// How long its injection entry ran; zero until it ran. Thread-safe.
    std::chrono::nanoseconds injectionDuration() const;

    std::string name;                             ///< library name; the entry is "Inject" + name
    std::string path;                             ///< absolute path of the library file
    std::vector<std::string> serviceNames;        ///< "class " + each service name
    std::vector<unsigned int> serviceIds;         ///< each service id
    std::vector<std::string> featureSetNames;     ///< "class " + each feature-set name
    std::vector<unsigned int> featureSetIds;      ///< each feature-set id
    std::vector<unsigned int> authenticatorIds;   ///< each authenticator id
    std::vector<std::string> authenticatorNames;  ///< each authenticator name, unprefixed
    void* module = nullptr;                       ///< dlopen handle; null until loaded

private:
    /// The loader moves the state on and waits for it (see LibraryLoader).
    friend class LibraryLoader;

    mutable std::mutex stateMutex;
    std::condition_variable stateChanged;  ///< notified whenever `state` leaves Loading
    LibraryLoadState state = LibraryLoadState::NotLoaded;
    std::string error;
    std::thread::id loadingThread;         ///< the thread running the load while `state` is Loading
    std::chrono::nanoseconds loadTime{0};  ///< under stateMutex
    std::chrono::nanoseconds injectionTime{0};  ///< under stateMutex
};

}  // namespace PlexaUnified
