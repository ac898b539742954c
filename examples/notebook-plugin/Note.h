// Note: one note of the notebook, a business object of the plug-in's own.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "framework/Guarded.h"
#include "reflection/BusinessObjectBase.h"
#include "reflection/ReflectedName.h"

namespace Notebook {

enum class Priority { Low, Normal, High };
PLEXA_REFLECTED_NAME_HERE(Priority, "Priority");

// A note with a title that can change and a priority fixed when it is written. Built and changed
// on the dispatcher thread; the getters may be called on any thread.
class Note : public PlexaUnified::BusinessObjectBase<Note> {
public:
    static constexpr const char* kReflectedName = "Note";

    Note(std::shared_ptr<PlexaUnified::UnifiedFactory> factory, std::string title,
         Priority priority)
        : BusinessObjectBase(std::move(factory)), title_(std::move(title)), priority_(priority) {}

    std::string getTitle() const { return title_.get(); }
    // Checks update access, stores the title and fires "title" when it changed.
    void setTitle(const std::string& title) { change(title_, title, "title"); }
    Priority getPriority() const { return priority_; }

private:
    PlexaUnified::Guarded<std::string> title_;
    const Priority priority_;
};

}  // namespace Notebook
