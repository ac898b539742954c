// The unified factory: construction, Init/Reset, service lookups and the registries.
#include "framework/UnifiedFactory.h"

#include <set>
#include <string_view>

#include "common/processing/TaskDispatcher.h"
#include "foundation/Logging.h"
#include "framework/FeatureSet.h"
#include "framework/IDataPersistor.h"
#include "framework/RegistryKey.h"
#include "framework/ResourceMonitor.h"
#include "framework/ServicesDispatcher.h"
#include "framework/UnifiedService.h"
#include "framework/internal/LibraryLoader.h"
#include "framework/internal/ManifestReader.h"

namespace PlexaUnified {

namespace {

// Wires the framework's shared objects together and answers service lookups by id or name. A
// lookup reads the registry, asks the library loader on a miss, then reads the registry again,
// because a loaded library registers its services there rather than returning them. Init creates
// the loader and the resource monitor, and both can be absent, so code that uses the loader checks
// for it first. Reset takes things down in a fixed order, starting with the feature-set adapters
// while everything they may use still exists.
PlexaLogger* const logger = PlexaLogger_getLogger("unified-factory");
constexpr const char* kFile = "src/framework/UnifiedFactory";

// Name keys of the registries are registryKey(the manifest's name); a host may pass either.
bool isNameKey(const std::string& name) {
    return name.starts_with(kRegistryKeyPrefix);
}

std::string nameKey(const std::string& name) {
    return registryKey(name);
}

}  // namespace

// The loader and the resource monitor are left empty because shared_from_this cannot work inside a
// constructor; Init creates them once a shared_ptr owns the factory.
UnifiedFactory::UnifiedFactory()
    : services(std::make_shared<TypeMap<UnifiedService>>()),
      featureSets(std::make_shared<TypeMap<FeatureSet>>()),
      servicesDispatcher(std::make_shared<ServicesDispatcher>()),
      backgroundDispatcher(std::make_shared<Processing::TaskDispatcher>("CommonTaskDisp", 4, 100)) {
}

// Memberwise: the handles are shared and the initialized flag is copied too, so Init on a copy of
// an initialised factory only logs. Since the registries are shared, Reset on either object
// empties them for both.
UnifiedFactory::UnifiedFactory(const UnifiedFactory& other) = default;

UnifiedFactory& UnifiedFactory::operator=(const UnifiedFactory& other) = default;

UnifiedFactory::~UnifiedFactory() = default;

void UnifiedFactory::setManifestSizeLimit(std::size_t bytes) {
    ManifestReader::setSizeLimit(bytes);
}

std::size_t UnifiedFactory::getManifestSizeLimit() {
    return ManifestReader::sizeLimit();
}

void UnifiedFactory::setInjectionWaitLimit(std::chrono::milliseconds limit) {
    LibraryLoader::setInjectionWaitLimit(limit);
}

std::chrono::milliseconds UnifiedFactory::getInjectionWaitLimit() {
    return LibraryLoader::injectionWaitLimit();
}

void UnifiedFactory::Init() {
    static constexpr const char* kFunction = "PlexaUnified::UnifiedFactory::Init";
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Initializing");
    // The flag makes a second Init a no-op until Reset clears it, so the manifests are not read
    // twice.
    if (!initialized) {
        initialized = true;
        libraryLoader = std::make_shared<LibraryLoader>(shared_from_this());
        libraryLoader->LoadManifests();
        resourceMonitor = std::make_shared<ResourceMonitor>(shared_from_this());
    }
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Initialized");
}

void UnifiedFactory::Destroy() {
    // A snapshot is walked, so an adapter's Destroy may use the registry.
    std::set<const FeatureSetAdapter*> destroyed;
    for (const auto& [key, featureSet] : featureSets->snapshotByName()) {
        auto adapter = std::dynamic_pointer_cast<FeatureSetAdapter>(featureSet);
        // One adapter may be registered under several names. The insert succeeds only for the
        // first of them, so three names for one adapter still give one Destroy call. Feature sets
        // that are not adapters fail the cast and are passed over.
        if (adapter && destroyed.insert(adapter.get()).second)
            adapter->Destroy();
    }
}

void UnifiedFactory::Reset() {
    static constexpr const char* kFunction = "PlexaUnified::UnifiedFactory::Reset";
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Resetting");
    initialized = false;
    // Must come before the clearing below: Destroy finds the adapters through the feature-set
    // registry, and an adapter may still look up services while it shuts down.
    Destroy();
    featureSets->clear();
    {
        std::lock_guard<std::mutex> lock(authenticatorTables.lock);
        authenticatorTables.names.clear();
        authenticatorTables.displayNames.clear();
        authenticatorTables.authenticators.clear();
    }
    services->clear();
    resourceMonitor.reset();
    // Drops the queued tasks but keeps the dispatcher, so handles to it taken earlier stay usable
    // after the next Init.
    servicesDispatcher->clear();
    // Empty when Reset runs before Init or twice in a row. Otherwise the factory and the loader
    // hold each other, and releasing the loader here lets both be destroyed.
    if (libraryLoader) {
        libraryLoader->clearRecords();
        libraryLoader.reset();
    }
    PLEXA_LOG_INFO(logger, kFile, kFunction, "Reset complete");
}

std::shared_ptr<UnifiedService> UnifiedFactory::getService(unsigned int id) {
    if (auto service = services->get(id))
        return service;
    // Reports no result; whether the load worked shows only in the second registry read.
    loadService(id);
    return services->get(id);
}

std::shared_ptr<UnifiedService> UnifiedFactory::getService(const std::string& name) {
    // "ContactService" becomes "class ContactService" and the method runs again; that call passes
    // this test and goes on to the registry.
    if (!isNameKey(name))
        return getService(nameKey(name));  // once, with the prefix added
    if (auto service = services->get(name))
        return service;
    loadService(name);
    return services->get(name);
}

std::shared_ptr<LibraryRecord> UnifiedFactory::getLibraryRecord(unsigned int serviceId) {
    if (!libraryLoader)
        return nullptr;
    return libraryLoader->findRecordByServiceId(serviceId);
}

std::vector<std::shared_ptr<LibraryRecord>> UnifiedFactory::getLibraryRecords() {
    if (!libraryLoader)
        return {};
    return libraryLoader->getRecords();
}

std::shared_ptr<ServicesDispatcher> UnifiedFactory::getServicesDispatcher() {
    return servicesDispatcher;
}

std::shared_ptr<Processing::TaskDispatcher> UnifiedFactory::getBackgroundDispatcher() {
    return backgroundDispatcher;
}

std::shared_ptr<ResourceMonitor> UnifiedFactory::getResourceMonitor() {
    return resourceMonitor;
}

void UnifiedFactory::setDataPersistor(std::shared_ptr<IDataPersistor> persistor) {
    dataPersistor = std::move(persistor);
}

std::shared_ptr<IDataPersistor> UnifiedFactory::getDataPersistor() {
    return dataPersistor;
}

std::shared_ptr<TypeMap<UnifiedService>> UnifiedFactory::getServiceRegistry() {
    return services;
}

std::shared_ptr<TypeMap<FeatureSet>> UnifiedFactory::getFeatureSetRegistry() {
    return featureSets;
}

// Without a loader (before Init, after Reset) a miss loads nothing.
void UnifiedFactory::loadService(const std::string& name) {
    // The local handle keeps the loader alive until the call returns, even if code run by the load
    // resets the member.
    if (auto loader = libraryLoader)
        loader->LoadService(name);
}

void UnifiedFactory::loadService(unsigned int id) {
    if (auto loader = libraryLoader)
        loader->LoadService(id);
}

void UnifiedFactory::loadFeatureSet(const std::string& name) {
    if (auto loader = libraryLoader)
        loader->LoadFeatureSet(nameKey(name));
}

void UnifiedFactory::loadFeatureSet(unsigned int id) {
    if (auto loader = libraryLoader)
        loader->LoadFeatureSet(id);
}

void UnifiedFactory::loadAuthenticator(const std::string& name) {
    if (auto loader = libraryLoader)
        loader->LoadAuthenticator(name);
}

void UnifiedFactory::loadAuthenticator(unsigned int id) {
    if (auto loader = libraryLoader)
        loader->LoadAuthenticator(id);
}

}  // namespace PlexaUnified
