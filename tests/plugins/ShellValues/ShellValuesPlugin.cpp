// ShellValues: the service "ValuesService" (id 900), builder-made, whose methods return lists of
// plain values, so that the shell's typed JSON output of such lists can be tested, and values of
// an enumeration and of a structure with fields that only this plug-in registers, so that the
// shell's type list and JSON typing of a type it has never heard of can be tested.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/PluginEntry.h"
#include "framework/ServiceBase.h"
#include "reflection/EnumerationBuilder.h"
#include "reflection/ReflectionBuilder.h"
#include "reflection/StructureBuilder.h"

namespace ShellValues {

enum class Mood { Calm, Keen };
PLEXA_REFLECTED_NAME_HERE(Mood, "Mood");

struct Span {
    static constexpr const char* kReflectedName = "Span";
    int start = 0;
    int end = 0;
};

// Fixed lists of each kind of element.
class ValuesService : public PlexaUnified::ServiceBase {
public:
    explicit ValuesService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
        : ServiceBase(std::move(factory), {"ValuesService", 900}) {}

    std::vector<int> numbers() const { return {1, -2, 3}; }
    std::vector<bool> flags() const { return {true, false}; }
    std::vector<std::string> words() const { return {"a", "b;c"}; }
    std::vector<int> nothing() const { return {}; }
    Mood mood() const { return Mood::Keen; }
    Span span() const { return {9, 17}; }
    Span widen(Span span) const { return {span.start - 1, span.end + 1}; }
};

}  // namespace ShellValues

PLEXA_PLUGIN_ENTRY(ShellValues, factory) {
    using ShellValues::ValuesService;
    PlexaUnified::reflect<ValuesService>("ValuesService")
        .method("numbers", &ValuesService::numbers)
        .method("flags", &ValuesService::flags)
        .method("words", &ValuesService::words)
        .method("nothing", &ValuesService::nothing)
        .method("mood", &ValuesService::mood)
        .method("span", &ValuesService::span)
        .method("widen", &ValuesService::widen, {"span"});
    PlexaUnified::enumeration<ShellValues::Mood>(
        {{"Calm", ShellValues::Mood::Calm}, {"Keen", ShellValues::Mood::Keen}});
    PlexaUnified::structure<ShellValues::Span>()
        .field("start", &ShellValues::Span::start)
        .field("end", &ShellValues::Span::end);
    PlexaUnified::registerService(factory, std::make_shared<ValuesService>(factory));
}
