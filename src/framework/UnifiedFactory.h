/// @file
/// The central object of the framework: registries, dispatchers, loader and plug-in access.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "framework/FeatureSetAdapter.h"
#include "framework/TypeMap.h"

namespace PlexaUnified {

class Authenticator;
class FeatureSet;
class IDataPersistor;
class LibraryLoader;
class LibraryRecord;
class ResourceMonitor;
class ServiceEvent;
class ServiceFactoryImpl;
class ServicesDispatcher;
class UnifiedService;
namespace Processing {
class TaskDispatcher;
}

/// The one object through which services are found and through which plug-ins reach the
/// framework. It owns the services dispatcher, the background dispatcher "CommonTaskDisp", the
/// library loader, the service and feature-set registries, the authenticator tables, the data
/// persistor and the resource monitor.
///
/// A lookup that misses asks the library loader to load the library whose manifest lists the
/// key (on the dispatcher thread, blocking a caller on another thread until the client pumps)
/// and then looks again. Failures are logged (loggers "unified-factory" and "library-loader")
/// and reported as empty handles; nothing is thrown by the factory's own steps.
///
/// ```
///  auto factory = std::make_shared<UnifiedFactory>();  // this thread: dispatcher thread
///  factory->Init();                                    // reads the manifests
///  auto service = factory->getService(12u);            // loads and injects on demand
///  ...
///  factory->Reset();                                   // breaks the loader's cycle
/// ```
///
/// It must be owned by a std::shared_ptr before Init (Init throws std::bad_weak_ptr
/// otherwise). While a loader or resource monitor exists it holds the factory alive: call
/// Reset before dropping the last handle.
///
/// Thread-safety: the registry lookups and registrations, getService, the dispatcher getters,
/// the feature-set operations and the authenticator operations may be called from any thread
/// (a lookup on another thread while the library it needs is being injected waits for the
/// injection, up to getInjectionWaitLimit()). Init, Reset, Destroy and setDataPersistor carry no
/// lock and must not run at the same time as other operations on the factory.
class PLEXA_EXPORT UnifiedFactory : public FeatureSetAdapter,
                                    public std::enable_shared_from_this<UnifiedFactory> {
public:
    /// The events a feature-set operation hands back.
    using ServiceEvents = std::shared_ptr<std::vector<std::shared_ptr<ServiceEvent>>>;

    /// New empty registries, the background dispatcher (four pool threads) and the services
    /// dispatcher, whose dispatcher thread is the constructing thread. No loader yet.
    UnifiedFactory();
    /// A copy shares the registries, dispatchers, loader, resource monitor and data persistor,
    /// and gets its own copies of the authenticator tables.
    ///@{
    UnifiedFactory(const UnifiedFactory& other);
    UnifiedFactory& operator=(const UnifiedFactory& other);
    ///@}

    /// Feature sets: each call finds the adapter registered for the id (loading its library on
    /// a miss) and forwards to it, with the factory's own checks and log entries.
    void StartFeatureSet(unsigned int id, ServiceEvents events) override;
    /// Stops the feature set `id` through its adapter, the same way.
    void StopFeatureSet(unsigned int id, ServiceEvents events) override;
    /// Calls Destroy() once on every distinct adapter in the feature-set registry. Empties
    /// nothing.
    void Destroy() override;
    bool IsFeatureSetStarted(unsigned int id) override;
    bool IsFeatureSetProvisioned(unsigned int id) override;
    /// The adapter's dependencies when the set is provisioned, else empty.
    std::vector<unsigned int> GetFeatureSetDependencies(unsigned int id) override;

    virtual ~UnifiedFactory();

    /// Creates the library loader, which reads every manifest (loading no library), and the
    /// resource monitor. Only logs when already initialised.
    virtual void Init();

    /// The largest library manifest Init reads, in bytes (16 MiB unless changed), for a
    /// compressed manifest both as stored and inflated: a larger one is refused with an error
    /// entry naming the file and its size. Process-wide; applies to manifests read afterwards,
    /// so a host sets it before the first Init (or before asking the ServiceFactory for
    /// anything). 0 restores the default; values above 256 MiB are taken as 256 MiB.
    /// Thread-safe.
    static void setManifestSizeLimit(std::size_t bytes);
    /// The manifest size limit in effect, in bytes.
    static std::size_t getManifestSizeLimit();
    /// The most bytes the manifests of one Init may hold together, inflated (64 MiB unless
    /// changed): once a scan has read that much, a manifest larger than what is left is
    /// refused with an error entry naming it, and the scan goes on with the next. Process-wide;
    /// applies to later Init calls. 0 restores the default; any other value is taken as it is.
    /// Thread-safe.
    static void setManifestScanLimit(std::size_t bytes);
    /// The scan limit in effect, in bytes.
    static std::size_t getManifestScanLimit();
    /// How long a lookup on one thread waits while another thread loads or injects the library
    /// it needs (10 s unless changed; far above any sound injection). Past it the lookup logs a
    /// warning naming the library, the waiting thread and the time waited, and answers from the
    /// registry as it stands, often an empty handle. Process-wide; 0 or less restores the
    /// default; more than an hour is taken as an hour. Thread-safe.
    static void setInjectionWaitLimit(std::chrono::milliseconds limit);
    /// The injection wait limit in effect.
    static std::chrono::milliseconds getInjectionWaitLimit();
    /// The services dispatcher and the background dispatcher; both live as long as the factory.
    ///@{
    virtual std::shared_ptr<ServicesDispatcher> getServicesDispatcher();
    virtual std::shared_ptr<Processing::TaskDispatcher> getBackgroundDispatcher();
    ///@}
    /// Empty before Init and after Reset.
    virtual std::shared_ptr<ResourceMonitor> getResourceMonitor();
    /// The data persistor a host or plug-in installed (empty until one is set).
    ///@{
    virtual void setDataPersistor(std::shared_ptr<IDataPersistor> persistor);
    virtual std::shared_ptr<IDataPersistor> getDataPersistor();
    ///@}
    /// The adapter registered for the feature-set id, loading its library on a miss; or empty.
    virtual std::shared_ptr<FeatureSetAdapter> getFeatureSetAdapter(unsigned int id);

    /// Destroys the feature-set adapters, empties the registries and authenticator tables,
    /// drops queued services tasks, the loader and the resource monitor. The dispatchers and
    /// the data persistor stay. Init again to read the manifests afresh.
    void Reset();

    /// The service registered under the id, loading the library whose manifest lists the id on
    /// a miss; empty when there is still none (or before Init).
    std::shared_ptr<UnifiedService> getService(unsigned int id);

    /// The record of the first library whose manifest lists the service id, or empty.
    std::shared_ptr<LibraryRecord> getLibraryRecord(unsigned int serviceId);
    /// Every record, in the order the manifests were read; empty before Init and after Reset.
    /// For hosts that list the libraries. Same thread rule as Init: not while Init or Reset runs.
    std::vector<std::shared_ptr<LibraryRecord>> getLibraryRecords();

    /// The registries plug-ins register with, from their injection entry:
    /// ```
    ///  factory->getServiceRegistry()->add("class ContactService", 12, service);
    ///  factory->getFeatureSetRegistry()->add("class Contacts", 40, featureSet);
    /// ```
    /// Name keys are "class " followed by the name the manifest lists. A feature set must also
    /// be a FeatureSetAdapter to be reached.
    ///@{
    std::shared_ptr<TypeMap<UnifiedService>> getServiceRegistry();
    std::shared_ptr<TypeMap<FeatureSet>> getFeatureSetRegistry();
    ///@}

    /// Authenticators. The setters never load anything. The getters load the library whose
    /// manifest lists the id (or name) when the tables do not know it yet.
    ///
    /// Stores the authenticator and sets its name to the id in decimal.
    ///@{
    void setAuthenticator(unsigned int id, std::shared_ptr<Authenticator> authenticator);
    void setAuthenticator(unsigned int id, const std::string& name, const std::string& displayName,
                          std::shared_ptr<Authenticator> authenticator);
    ///@}
    /// The name and the display name stored for an authenticator id.
    ///@{
    void setAuthenticatorName(unsigned int id, const std::string& name);
    void setAuthenticatorDisplayName(unsigned int id, const std::string& displayName);
    ///@}
    /// The authenticator registered under `id`, loading its library on a miss; or empty.
    std::shared_ptr<Authenticator> getAuthenticator(unsigned int id);
    /// The stored name, or (stored from then on) the id in decimal.
    std::string getAuthenticatorName(unsigned int id);
    /// The stored display name, or (stored from then on) getAuthenticatorName(id).
    std::string getAuthenticatorDisplayName(unsigned int id);
    /// The lowest id whose name equals the argument ignoring case (0 is a valid id); 0 with a
    /// warning entry when none, after asking the loader once.
    unsigned int getAuthenticatorId(const std::string& name);

    /// The built-in provider table; no state is touched, safe from any thread.
    /// The table's id for the name (ignoring case), else the name read as a decimal number
    /// (0 when it is none).
    unsigned int getDefaultAuthenticatorId(const std::string& name);
    /// The table's name for ids 1000 to 2100, else the id in decimal.
    std::string getDefaultAuthenticatorName(unsigned int id);

private:
    friend class ServiceFactoryImpl;

    /// By name: the manifest's name, with or without the "class " prefix (added when missing).
    std::shared_ptr<UnifiedService> getService(const std::string& name);

    void loadService(const std::string& name);
    void loadService(unsigned int id);
    void loadFeatureSet(const std::string& name);
    void loadFeatureSet(unsigned int id);
    void loadAuthenticator(const std::string& name);
    void loadAuthenticator(unsigned int id);

    std::shared_ptr<LibraryLoader> libraryLoader;
    std::shared_ptr<TypeMap<UnifiedService>> services;
    std::shared_ptr<TypeMap<FeatureSet>> featureSets;
    /// The three authenticator tables under one lock, which is never held while a library is
    /// loaded. A copy takes the tables under the original's lock.
    struct AuthenticatorTables {
        AuthenticatorTables() = default;
        AuthenticatorTables(const AuthenticatorTables& other);
        AuthenticatorTables& operator=(const AuthenticatorTables& other);

        mutable std::mutex lock;
        std::map<unsigned int, std::shared_ptr<Authenticator>> authenticators;
        std::map<unsigned int, std::string> names;
        std::map<unsigned int, std::string> displayNames;
    };
    AuthenticatorTables authenticatorTables;
    std::shared_ptr<ServicesDispatcher> servicesDispatcher;
    std::shared_ptr<Processing::TaskDispatcher> backgroundDispatcher;
    std::shared_ptr<ResourceMonitor> resourceMonitor;
    bool initialized = false;
    std::shared_ptr<IDataPersistor> dataPersistor;
};

}  // namespace PlexaUnified
