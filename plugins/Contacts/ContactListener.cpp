// ContactListener: counts and remembers the contact service's notifications.
#include "ContactListener.h"

#include "Contact.h"

namespace PlexaSamples::Contacts {

// Keeps a count and the latest text under one mutex, both updated together by record().
int ContactListener::getNotificationCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return count_;
}

std::string ContactListener::getLastNotification() const {
    std::lock_guard<std::mutex> lock(lock_);
    return last_;
}

void ContactListener::record(const std::string& what, const std::shared_ptr<Contact>& contact) {
    // Built before locking, so no contact method runs while the mutex is held.
    std::string text = what + " " + contact->toString() + " " + contact->getGuid();
    std::lock_guard<std::mutex> lock(lock_);
    ++count_;
    last_ = std::move(text);
}

}  // namespace PlexaSamples::Contacts
