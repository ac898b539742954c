// Contact: the contact business object.
#include "Contact.h"

#include <utility>

#include "ContactNotifiers.h"
#include "ContactObserver.h"

namespace PlexaSamples::Contacts {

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

template <typename T>
bool Contact::store(T& field, const T& value) {
    std::lock_guard<std::mutex> lock(lock_);
    if (field == value)
        return false;
    field = value;
    return true;
}

void Contact::setDisplayName(const std::string& displayName) {
    EnsureUpdateAccess(true);
    if (store(card_.displayName, displayName))
        notifyObservers(&ContactObserver::OnDisplayNameChanged);
}

void Contact::setPhone(const std::string& phone) {
    EnsureUpdateAccess(true);
    if (store(card_.phone, phone))
        notifyObservers(&ContactObserver::OnPhoneChanged);
}

void Contact::setNickname(const std::wstring& nickname) {
    EnsureUpdateAccess(true);
    if (store(nickname_, nickname))
        notifyObservers(&ContactObserver::OnNicknameChanged);
}

void Contact::setFavourite(bool favourite) {
    EnsureUpdateAccess(true);
    if (store(favourite_, favourite))
        notifyObservers(&ContactObserver::OnFavouriteChanged);
}

void Contact::setPresence(const std::string& presence) {
    EnsureUpdateAccess(true);
    if (store(presence_, presence))
        notifyObservers(&ContactObserver::OnPresenceChanged);
}

std::shared_ptr<ContactNotifiers> Contact::getContactNotifiers() {
    return std::dynamic_pointer_cast<ContactNotifiers>(getUnifiedBusinessObjectNotifiers());
}

void Contact::createNotifiers() {
    if (notifiers)
        return;
    auto set = std::make_shared<ContactNotifiers>();
    notifiers = set;
    addObserver(set);
}

}  // namespace PlexaSamples::Contacts
