// RecordingContactListener: the ContactListener a host makes by name and reads back.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "ContactListener.h"
#include "interpreter/ReflectionCallback.h"

namespace PlexaSamples::Contacts {

// The ContactListener the plug-in offers to hosts through the reflection callback registry
// (Interpreter::createReflectionCallback("ContactListener")): it counts the notifications it
// receives and keeps the last as text ("added Contact 7", "removed Contact 7"). Its reflector
// shows both as the properties `notifications` and `lastNotification`.
//
// Thread-safe: notifications arrive on the dispatcher thread, reads may come from anywhere.
class RecordingContactListener : public ContactListener, public PlexaUnified::ReflectionCallback {
public:
    void onContactAdded(const std::shared_ptr<Contact>& contact) override;
    void onContactRemoved(const std::shared_ptr<Contact>& contact) override;

    int getNotificationCount() const;
    std::string getLastNotification() const;

private:
    void record(const std::string& what, const std::shared_ptr<Contact>& contact);

    mutable std::mutex lock_;
    int count_ = 0;
    std::string last_;
};

}  // namespace PlexaSamples::Contacts
