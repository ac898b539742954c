// NotebookService: the one service of the Notebook plug-in.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Note.h"
#include "foundation/SecureString.h"
#include "foundation/SecureStringBuffer.h"
#include "framework/Guarded.h"
#include "framework/ServiceBase.h"

namespace Notebook {

// A span of minutes of the day, the structure "Period".
struct Period {
    static constexpr const char* kReflectedName = "Period";
    int start = 0;
    int end = 0;
};

// Writes notes and keeps them. Built and changed on the dispatcher thread; the getters may be
// called on any thread.
class NotebookService : public PlexaUnified::ServiceBase {
public:
    explicit NotebookService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
        : ServiceBase(std::move(factory), {"NotebookService", 510}) {}

    // A new note of normal or the given priority; fires "notes".
    std::shared_ptr<Note> add(const std::string& title) { return add(title, Priority::Normal); }
    std::shared_ptr<Note> add(const std::string& title, Priority priority) {
        auto note = std::make_shared<Note>(getFactory(), title, priority);
        auto notes = notes_.get();
        notes.push_back(note);
        change(notes_, notes, "notes");
        return note;
    }
    // Adds a note per title; answers how many notes there are then.
    int addAll(const std::vector<std::string>& titles) {
        for (const auto& title : titles)
            add(title);
        return getNoteCount();
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> titles;
        for (const auto& note : notes_.get())
            titles.push_back(note->getTitle());
        return titles;
    }
    int minutes(const Period& period) const { return period.end - period.start; }
    // True when `password` is the notebook's password.
    bool unlock(const plexa::SecureString& password) const {
        plexa::SecureStringBuffer clear;
        password.getClearText(clear);
        return clear.length() > 0 && std::string(clear.c_str()) == "sesame";
    }

    int getNoteCount() const { return static_cast<int>(notes_.get().size()); }
    std::string getOwner() const { return owner_.get(); }
    // Checks update access, stores the owner and fires "owner" when it changed.
    void setOwner(const std::string& owner) { change(owner_, owner, "owner"); }

private:
    PlexaUnified::Guarded<std::vector<std::shared_ptr<Note>>> notes_;
    PlexaUnified::Guarded<std::string> owner_{"nobody"};
};

}  // namespace Notebook
