// Contact: the contact business object.
#include "Contact.h"

#include <utility>

#include "framework/UnifiedBusinessObjectNotifiersImpl.h"

namespace PlexaSamples::Contacts {

// Holds one contact's data under a mutex and announces changes by property name. A setter checks
// for dispatcher access, stores through store(), and fires only when the value really changed.
// Getters return copies taken under the same mutex, so they never expose a field while it is being
// written.
Contact::Contact(std::shared_ptr<PlexaUnified::UnifiedFactory> factory, const ContactCard& card)
    : UnifiedBusinessObjectImpl(std::move(factory), "Contact"), card_(card) {}

std::string Contact::getInterfaceName() {
    return "Contact";
}

ContactCard Contact::getCard() const {
    std::lock_guard<std::mutex> lock(lock_);
    return card_;
}

std::string Contact::getDisplayName() const {
    std::lock_guard<std::mutex> lock(lock_);
    return card_.displayName;
}

std::string Contact::getEmail() const {
    std::lock_guard<std::mutex> lock(lock_);
    return card_.email;
}

std::string Contact::getPhone() const {
    std::lock_guard<std::mutex> lock(lock_);
    return card_.phone;
}

std::wstring Contact::getNickname() const {
    std::lock_guard<std::mutex> lock(lock_);
    return nickname_;
}

bool Contact::isFavourite() const {
    std::lock_guard<std::mutex> lock(lock_);
    return favourite_;
}

std::string Contact::getPresence() const {
    std::lock_guard<std::mutex> lock(lock_);
    return presence_;
}

// The lock ends with this call, so the setters fire without it. That matters because the mutex is
// not recursive: a subscriber that calls a getter from its callback would otherwise deadlock.
// Setting favourite to false on a new contact finds false already stored, returns false and fires
// nothing.
template <typename T>
bool Contact::store(T& field, const T& value) {
    std::lock_guard<std::mutex> lock(lock_);
    if (field == value)
        return false;
    field = value;
    return true;
}

void Contact::setDisplayName(const std::string& displayName) {
    // Comes first so that a call from the wrong thread throws before anything is stored.
    EnsureUpdateAccess(true);
    if (store(card_.displayName, displayName))
        named_.fire("displayName");
}

void Contact::setPhone(const std::string& phone) {
    EnsureUpdateAccess(true);
    if (store(card_.phone, phone))
        named_.fire("phone");
}

void Contact::setNickname(const std::wstring& nickname) {
    EnsureUpdateAccess(true);
    if (store(nickname_, nickname))
        named_.fire("nickname");
}

void Contact::setFavourite(bool favourite) {
    EnsureUpdateAccess(true);
    if (store(favourite_, favourite))
        named_.fire("favourite");
}

void Contact::setPresence(const std::string& presence) {
    EnsureUpdateAccess(true);
    if (store(presence_, presence))
        named_.fire("presence");
}

void Contact::createNotifiers() {
    // A second call must not register another observer.
    if (notifiers)
        return;
    auto set = std::make_shared<PlexaUnified::UnifiedBusinessObjectNotifiersImpl>();
    notifiers = set;
    addObserver(set);
}

}  // namespace PlexaSamples::Contacts
