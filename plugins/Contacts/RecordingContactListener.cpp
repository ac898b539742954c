// RecordingContactListener: counts and remembers the contact service's notifications.
#include "RecordingContactListener.h"

#include "Contact.h"

namespace PlexaSamples::Contacts {

void RecordingContactListener::onContactAdded(const std::shared_ptr<Contact>& contact) {
    record("added", contact);
}

void RecordingContactListener::onContactRemoved(const std::shared_ptr<Contact>& contact) {
    record("removed", contact);
}

int RecordingContactListener::getNotificationCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return count_;
}

std::string RecordingContactListener::getLastNotification() const {
    std::lock_guard<std::mutex> lock(lock_);
    return last_;
}

// Shared by both callbacks, which differ just in the word they pass. The contact must not be null,
// since it is dereferenced unchecked.
void RecordingContactListener::record(const std::string& what,
                                      const std::shared_ptr<Contact>& contact) {
    // The text is built before locking, so no Contact method runs while lock_ is held.
    std::string text = what + " " + contact->toString() + " " + contact->getGuid();
    std::lock_guard<std::mutex> lock(lock_);
    // Count and text change under one lock, so they advance together.
    ++count_;
    last_ = std::move(text);
}

}  // namespace PlexaSamples::Contacts
