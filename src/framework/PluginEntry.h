/// @file
/// PLEXA_PLUGIN_ENTRY: defines a plug-in library's exported injection entry.
#pragma once

#include <cctype>
#include <exception>
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "foundation/Logging.h"
#include "framework/ExceptionDescriber.h"
#include "framework/FeatureSet.h"
#include "framework/FrameworkVersion.h"
#include "framework/PluginRegistration.h"
#include "framework/PluginVersionNote.h"
#include "framework/RegistryKey.h"
#include "framework/TypeMap.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"

/// Defines the entry "Inject<Name>" that the library loader calls after loading the library
/// named Name, and opens the body of the author's registration function, which receives the
/// factory:
///
/// ```
///  PLEXA_PLUGIN_ENTRY(Greeter, factory) {
///      PlexaUnified::reflect<GreetingService>("GreetingService").method(...);
///      PlexaUnified::registerService(factory, std::make_shared<GreetingService>(factory));
///  }
/// ```
///
/// The library file also records the framework version these headers belong to (see
/// PluginVersionNote): the loader refuses a library built for an incompatible framework before
/// any of its code runs. The entry first checks that the loaded framework can host code built
/// against these headers (FrameworkVersion::isCompatibleWithHeaders) and registers nothing,
/// logging an error, when it cannot. It then runs the body, holding what the body registers
/// through the builder and the helpers below until the body has returned, so a body that throws
/// registers nothing (see PluginRegistration); every exception leaving the body is caught and
/// logged at error level with the plug-in's name (logger: the name in lower case), so nothing
/// leaves the entry. Runs on the dispatcher thread, once per load of the library and again after
/// a factory reset.
#define PLEXA_PLUGIN_ENTRY(Name, factory)                                                     \
    PLEXA_PLUGIN_VERSION_NOTE(Name, PLEXA_UNIFIED_VERSION_MAJOR, PLEXA_UNIFIED_VERSION_MINOR, \
                              PLEXA_UNIFIED_VERSION_PATCH)                                    \
    static void plexaRegister##Name(const std::shared_ptr<PlexaUnified::UnifiedFactory>&);    \
    extern "C" PLEXA_EXPORT void Inject##Name(                                                \
        std::shared_ptr<PlexaUnified::UnifiedFactory> plexaFactory) {                         \
        PlexaUnified::runPluginEntry(#Name, plexaFactory, &plexaRegister##Name);              \
    }                                                                                         \
    static void plexaRegister##Name(const std::shared_ptr<PlexaUnified::UnifiedFactory>& factory)

namespace PlexaUnified {

/// What PLEXA_PLUGIN_ENTRY's entry does: the compatibility check, then `body` with every
/// exception caught and logged under the plug-in's name. Compiled into the plug-in, so the check
/// compares the plug-in's headers with the loaded framework.
inline void runPluginEntry(const char* plugin, const std::shared_ptr<UnifiedFactory>& factory,
                           void (*body)(const std::shared_ptr<UnifiedFactory>&)) noexcept {
    try {
        std::string loggerName(plugin);
        for (char& c : loggerName)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        PlexaLogger* logger = PlexaLogger_getLogger(loggerName.c_str());
        const std::string entry = std::string("Inject") + plugin;
        if (!FrameworkVersion::isCompatibleWithHeaders()) {
            PLEXA_LOG_ERROR(logger, "framework/PluginEntry", entry.c_str(),
                            "Plug-in " << plugin << " was built for framework "
                                       << PLEXA_UNIFIED_VERSION_STRING << ", loaded by "
                                       << FrameworkVersion::text() << ": not registering");
            return;
        }
        try {
            // Everything the body registers is held until it has returned (PluginRegistration).
            PluginRegistration registration(plugin, factory);
            body(factory);
            registration.commit();
            PLEXA_LOG_INFO(logger, "framework/PluginEntry", entry.c_str(),
                           "Plug-in " << plugin << " registered");
        } catch (...) {
            // A std::exception by its what(), a framework exception by its message, anything
            // else as "unknown exception".
            PLEXA_LOG_ERROR(logger, "framework/PluginEntry", entry.c_str(),
                            "Plug-in " << plugin << " could not register: "
                                       << ExceptionDescriber::describeCurrent().text);
        }
    } catch (...) {
        // Only composing a log entry can get here (out of memory); nothing may leave the entry.
    }
}

/// Registers `service` in the factory's service registry under registryKey(its service name) and
/// its service id, as the manifest lists them. Dispatcher thread (the injection entry).
/// Inside PLEXA_PLUGIN_ENTRY the registration happens when the body has returned, after a check
/// of the service's name and id against the manifest (PluginRegistration).
inline void registerService(const std::shared_ptr<UnifiedFactory>& factory,
                            const std::shared_ptr<UnifiedService>& service) {
    PluginRegistration::noteService(service);
    PluginRegistration::perform([factory, service] {
        factory->getServiceRegistry()->add(registryKey(service->getServiceName()),
                                           service->getServiceId(), service);
    });
}

/// Registers a feature set (which must also be a FeatureSetAdapter) under registryKey(name) and id.
inline void registerFeatureSet(const std::shared_ptr<UnifiedFactory>& factory,
                               const std::string& name, unsigned int id,
                               const std::shared_ptr<FeatureSet>& featureSet) {
    PluginRegistration::perform([factory, name, id, featureSet] {
        factory->getFeatureSetRegistry()->add(registryKey(name), id, featureSet);
    });
}

}  // namespace PlexaUnified
