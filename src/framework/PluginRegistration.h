/// @file
/// PluginRegistration: the registrations of one injection entry, made all together or not at all.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"

namespace PlexaUnified {

class UnifiedBusinessObject;
class UnifiedFactory;
class UnifiedService;

/// Collects what an injection entry's body registers (reflector and parameter factories made by
/// the reflection builder, services and feature sets given to registerService and
/// registerFeatureSet) and registers it only once the whole body has run: a body that throws
/// halfway leaves nothing behind, since the registries have no removal. PLEXA_PLUGIN_ENTRY makes
/// one around the body; outside an entry the steps run at once.
///
/// On commit it also compares what the plug-in registered with the manifest record of its
/// library and logs a warning, under the plug-in's logger, for each service whose name or id the
/// manifest does not list, or whose getInterfaceName() differs from the name its class was
/// reflected under.
///
/// Thread-affine: made, filled and committed on the thread running the entry (the dispatcher
/// thread). current() is per thread.
class PLEXA_EXPORT PluginRegistration {
public:
    /// Starts the registration of `plugin` (the library name) on this thread; `factory` (may be
    /// empty) gives the manifest record to check against.
    PluginRegistration(std::string plugin, std::shared_ptr<UnifiedFactory> factory);
    /// Ends it; steps not committed are dropped. Restores the registration that was current before.
    ///@{
    ~PluginRegistration();
    PluginRegistration(const PluginRegistration&) = delete;
    PluginRegistration& operator=(const PluginRegistration&) = delete;
    ///@}

    /// The registration in progress on this thread, or nullptr.
    static PluginRegistration* current();

    /// The plug-in being registered on this thread; empty outside an entry.
    static std::string currentPlugin();

    /// Keeps `step` for commit() when a registration is in progress on this thread, else runs it.
    static void perform(std::function<void()> step);

    /// Records that the class matched by `isInstance` is reflected under `interfaceName`, for the
    /// cross-check of services (a no-op outside an entry).
    static void noteReflection(std::string interfaceName,
                               std::function<bool(UnifiedBusinessObject&)> isInstance);

    /// Records a service the entry registers, for the cross-check (a no-op outside an entry).
    static void noteService(std::shared_ptr<UnifiedService> service);

    /// The name of the plug-in whose entry this registration belongs to.
    const std::string& plugin() const;

    /// Runs the kept steps in the order they were given, then checks the services (see above).
    /// A step's exception leaves commit() after the steps before it have run.
    void commit();

private:
    struct Reflection {
        std::string interfaceName;
        std::function<bool(UnifiedBusinessObject&)> isInstance;
    };

    void checkServices() const;

    std::string plugin_;
    std::shared_ptr<UnifiedFactory> factory_;
    std::vector<std::function<void()>> steps_;
    std::vector<Reflection> reflections_;
    std::vector<std::shared_ptr<UnifiedService>> services_;
    PluginRegistration* previous_;
};

}  // namespace PlexaUnified
