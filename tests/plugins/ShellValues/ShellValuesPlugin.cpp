// ShellValues: the service "ValuesService" (id 900), builder-made, whose methods return lists of
// plain values, so that the shell's typed JSON output of such lists can be tested.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/PluginEntry.h"
#include "framework/ServiceBase.h"
#include "reflection/ReflectionBuilder.h"

namespace ShellValues {

// Fixed lists of each kind of element.
class ValuesService : public PlexaUnified::ServiceBase {
public:
    explicit ValuesService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
        : ServiceBase(std::move(factory), {"ValuesService", 900}) {}

    std::vector<int> numbers() const { return {1, -2, 3}; }
    std::vector<bool> flags() const { return {true, false}; }
    std::vector<std::string> words() const { return {"a", "b;c"}; }
    std::vector<int> nothing() const { return {}; }
};

}  // namespace ShellValues

PLEXA_PLUGIN_ENTRY(ShellValues, factory) {
    using ShellValues::ValuesService;
    PlexaUnified::reflect<ValuesService>("ValuesService")
        .method("numbers", &ValuesService::numbers)
        .method("flags", &ValuesService::flags)
        .method("words", &ValuesService::words)
        .method("nothing", &ValuesService::nothing);
    PlexaUnified::registerService(factory, std::make_shared<ValuesService>(factory));
}
