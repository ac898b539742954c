// ContactListener: the callback through which the contact service reports changes.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "interpreter/ReflectionCallback.h"
#include "reflection/UnifiedCallback.h"

namespace PlexaSamples::Contacts {

class Contact;

// A callback a host makes by name (Interpreter::createReflectionCallback("ContactListener")) and
// hands to ContactService::addContactListener as a "callback" parameter of the interface
// "ContactListener". The service holds it weakly and calls it on the dispatcher thread after each
// addition and removal; it counts the notifications and keeps the last as text ("added Contact 7",
// "removed Contact 7"), which its reflector shows as `notifications` and `lastNotification`.
//
// Thread-safe: notifications arrive on the dispatcher thread, reads may come from anywhere.
class ContactListener : public PlexaUnified::UnifiedCallback,
                        public PlexaUnified::ReflectionCallback {
public:
    static constexpr const char* kReflectedName = "ContactListener";

    void onContactAdded(const std::shared_ptr<Contact>& contact) { record("added", contact); }
    void onContactRemoved(const std::shared_ptr<Contact>& contact) { record("removed", contact); }

    int getNotificationCount() const;
    std::string getLastNotification() const;

    // "ContactListener".
    std::string getInterfaceName() override { return kReflectedName; }

private:
    void record(const std::string& what, const std::shared_ptr<Contact>& contact);

    mutable std::mutex lock_;
    int count_ = 0;
    std::string last_;
};

}  // namespace PlexaSamples::Contacts
