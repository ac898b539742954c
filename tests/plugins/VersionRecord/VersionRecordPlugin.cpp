// VersionRecord: a test library whose file records the framework version its build chose.
#include <memory>
#include <string>

#include "FactoryProbe/FactoryProbe.h"
#include "PlexaUnifiedVersion.h"
#include "framework/PluginEntry.h"
#include "framework/TypeMap.h"
#include "framework/UnifiedFactory.h"

namespace {

constexpr unsigned int kServiceId = VERSION_RECORD_SERVICE_ID;

void registerProbe(const std::shared_ptr<PlexaUnified::UnifiedFactory>& factory) {
    const std::string name = "S" + std::to_string(kServiceId);
    factory->getServiceRegistry()->add("class " + name, kServiceId,
                                       std::make_shared<factoryprobe::NamedService>(
                                           "VersionService", "version", name, kServiceId));
}

}  // namespace

#if defined(VERSION_RECORD_ENTRY_MACRO)

PLEXA_PLUGIN_ENTRY(VersionRecord, factory) {
    registerProbe(factory);
}

#else

#if defined(VERSION_RECORD_FORGED)
// One more expansion step, so that the definition's three numbers become three arguments.
#define VERSION_RECORD_NOTE(...) PLEXA_PLUGIN_VERSION_NOTE(Forged, __VA_ARGS__)
VERSION_RECORD_NOTE(VERSION_RECORD_FORGED)
#endif

extern "C" PLEXA_EXPORT void InjectVersionRecord(
    std::shared_ptr<PlexaUnified::UnifiedFactory> factory) {
    registerProbe(factory);
}

#endif
