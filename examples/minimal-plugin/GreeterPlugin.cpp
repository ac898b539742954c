// The Greeter plug-in's injection entry: reflects and registers the greeting service.
#include <memory>

#include "GreetingService.h"
#include "framework/PluginEntry.h"
#include "reflection/ReflectionBuilder.h"

// Defines InjectGreeter, which the framework calls on the dispatcher thread when GreetingService
// is first asked for (and again after a factory reset).
PLEXA_PLUGIN_ENTRY(Greeter, factory) {
    using Greeter::GreetingService;
    PlexaUnified::reflect<GreetingService>("GreetingService")
        .method("greet", &GreetingService::greet, {"name"})
        .property("greeting", &GreetingService::getGreeting, &GreetingService::setGreeting,
                  "greeting");
    PlexaUnified::registerService(factory, std::make_shared<GreetingService>(factory));
}
