// Out-of-line special members and the load-state queries of LibraryRecord.
#include "framework/LibraryRecord.h"

namespace PlexaUnified {

// Copies a record's descriptive fields and its load state, and answers state queries from other
// threads. Name, path, the lists and the module handle are copied without a lock, while state,
// error and loading thread move as one group under stateMutex, so a copy or a query does not see
// them half updated. The mutex and the condition variable belong to each object and are not
// copied.
LibraryRecord::LibraryRecord() = default;

LibraryRecord::LibraryRecord(const LibraryRecord& other)
    : name(other.name),
      path(other.path),
      serviceNames(other.serviceNames),
      serviceIds(other.serviceIds),
      featureSetNames(other.featureSetNames),
      featureSetIds(other.featureSetIds),
      authenticatorIds(other.authenticatorIds),
      authenticatorNames(other.authenticatorNames),
      module(other.module) {
    std::lock_guard<std::mutex> lock(other.stateMutex);
    state = other.state;
    error = other.error;
    loadTime = other.loadTime;
    injectionTime = other.injectionTime;
    loadingThread = other.loadingThread;
}

LibraryRecord& LibraryRecord::operator=(const LibraryRecord& other) {
    if (this == &other)
        return *this;
    name = other.name;
    path = other.path;
    serviceNames = other.serviceNames;
    serviceIds = other.serviceIds;
    featureSetNames = other.featureSetNames;
    featureSetIds = other.featureSetIds;
    authenticatorIds = other.authenticatorIds;
    authenticatorNames = other.authenticatorNames;
    module = other.module;
    LibraryLoadState otherState;
    std::string otherError;
    std::thread::id otherThread;
    std::chrono::nanoseconds otherLoadTime{0};
    std::chrono::nanoseconds otherInjectionTime{0};
    {
        std::lock_guard<std::mutex> lock(other.stateMutex);
        otherState = other.state;
        otherError = other.error;
        otherThread = other.loadingThread;
        otherLoadTime = other.loadTime;
        otherInjectionTime = other.injectionTime;
    }
    std::lock_guard<std::mutex> lock(stateMutex);
    state = otherState;
    error = std::move(otherError);
    loadingThread = otherThread;
    loadTime = otherLoadTime;
    injectionTime = otherInjectionTime;
    stateChanged.notify_all();
    return *this;
}

LibraryRecord::~LibraryRecord() = default;

LibraryLoadState LibraryRecord::loadState() const {
    std::lock_guard<std::mutex> lock(stateMutex);
    return state;
}

std::string LibraryRecord::loadError() const {
    std::lock_guard<std::mutex> lock(stateMutex);
    return error;
}

std::chrono::nanoseconds LibraryRecord::loadDuration() const {
    std::lock_guard<std::mutex> lock(stateMutex);
    return loadTime;
}

std::chrono::nanoseconds LibraryRecord::injectionDuration() const {
    std::lock_guard<std::mutex> lock(stateMutex);
    return injectionTime;
}

}  // namespace PlexaUnified
