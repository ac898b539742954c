// The Greeter plug-in's injection entry: checks the framework version, then registers the
// greeting service and its reflector.
#include <memory>
#include <string>

#include "GreetingService.h"
#include "GreetingServiceReflector.h"
#include "foundation/Export.h"
#include "foundation/Logging.h"
#include "framework/FrameworkVersion.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedFactory.h"
#include "reflection/ReflectorFactory.h"

namespace {

constexpr const char* kFile = "examples/minimal-plugin/GreeterPlugin";

PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("greeter");
    return instance;
}

}  // namespace

// Called by the framework's library loader on the dispatcher thread when GreetingService is
// first asked for, and again after a factory reset. Nothing may leave it: failures are logged.
extern "C" PLEXA_EXPORT void InjectGreeter(std::shared_ptr<PlexaUnified::UnifiedFactory> factory) {
    using Greeter::GreetingService;
    if (!PlexaUnified::FrameworkVersion::isCompatibleWithHeaders()) {
        PLEXA_LOG_ERROR(logger(), kFile, "InjectGreeter",
                        "Built for framework " << PLEXA_UNIFIED_VERSION_STRING << ", loaded by "
                                               << PlexaUnified::FrameworkVersion::text()
                                               << ": not registering");
        return;
    }
    try {
        PlexaUnified::ReflectorFactory::AddReflectorFactoryMethod(
            GreetingService::kServiceName,
            [](std::shared_ptr<PlexaUnified::UnifiedBusinessObject> object)
                -> std::shared_ptr<PlexaUnified::Reflector> {
                auto service = std::dynamic_pointer_cast<GreetingService>(object);
                if (!service)
                    return nullptr;
                return std::make_shared<Greeter::GreetingServiceReflector>(service);
            });
        factory->getServiceRegistry()->add(std::string("class ") + GreetingService::kServiceName,
                                           GreetingService::kServiceId,
                                           std::make_shared<GreetingService>(factory));
    } catch (const std::exception& error) {
        PLEXA_LOG_ERROR(logger(), kFile, "InjectGreeter",
                        "Could not register the greeting service: " << error.what());
    } catch (...) {
        PLEXA_LOG_ERROR(logger(), kFile, "InjectGreeter",
                        "Could not register the greeting service: unknown exception");
    }
}
