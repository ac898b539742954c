// The Notebook plug-in's injection entry: reflects its types and registers the notebook service.
#include <memory>

#include "NotebookService.h"
#include "framework/PluginEntry.h"
#include "reflection/EnumerationBuilder.h"
#include "reflection/ReflectionBuilder.h"
#include "reflection/StructureBuilder.h"

// Describes the enumeration, the structure and the note ahead of the service whose methods use
// them, then registers one new service instance.
PLEXA_PLUGIN_ENTRY(Notebook, factory) {
    using namespace Notebook;
    using S = NotebookService;
    PlexaUnified::enumeration<Priority>(
        {{"Low", Priority::Low}, {"Normal", Priority::Normal}, {"High", Priority::High}});
    PlexaUnified::structure<Period>().field("start", &Period::start).field("end", &Period::end);
    // No setter and no notifier for "priority": the member is const, so it cannot change after
    // construction.
    PlexaUnified::reflect<Note>()
        .property("title", &Note::getTitle, &Note::setTitle, "title")
        .property("priority", &Note::getPriority);
    // `&S::add` alone is ambiguous, so `overload` picks each by its parameter types. "noteCount"
    // names "notes" because that is what `add` fires; the two strings must stay equal.
    PlexaUnified::reflect<S>("NotebookService")
        .method("add", PlexaUnified::overload<const std::string&>(&S::add), {"title"})
        .method("add", PlexaUnified::overload<const std::string&, Priority>(&S::add),
                {"title", "priority"})
        .method("addAll", &S::addAll, {"titles"})
        .method("titles", &S::titles)
        .method("minutes", &S::minutes, {"period"})
        .method("unlock", &S::unlock, {"password"})
        .property("noteCount", &S::getNoteCount, "notes")
        .property("owner", &S::getOwner, &S::setOwner, "owner");
    PlexaUnified::registerService(factory, std::make_shared<S>(factory));
}
