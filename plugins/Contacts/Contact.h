// Contact: one entry of the contact service, a business object with its own reflector.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "ContactCard.h"
#include "framework/UnifiedBusinessObjectImpl.h"

namespace PlexaUnified {
class UnifiedFactory;
}

namespace PlexaSamples::Contacts {

class ContactNotifiers;

// A contact: the fields of its card (display name, e-mail address, phone), a nickname, a
// favourite mark and the presence status last reported for it (a status name such as
// "Available"; "Offline" until something reports one). The e-mail address is the contact's key
// and never changes. Reflected under the interface name "Contact".
//
// Each setter checks update access first (throws DispatcherAccessException off the dispatcher
// thread), stores the value and, when it changed, calls the ContactObserver callback of the
// property, which fires its notifier. Getters may be called on any thread.
class Contact : public PlexaUnified::UnifiedBusinessObjectImpl {
public:
    // A committed contact: dispatcher thread only.
    Contact(std::shared_ptr<PlexaUnified::UnifiedFactory> factory, const ContactCard& card);

    // "Contact".
    std::string getInterfaceName() override;

    ContactCard getCard() const;
    std::string getDisplayName() const;
    std::string getEmail() const;
    std::string getPhone() const;
    std::wstring getNickname() const;
    bool isFavourite() const;
    std::string getPresence() const;

    void setDisplayName(const std::string& displayName);
    void setPhone(const std::string& phone);
    void setNickname(const std::wstring& nickname);
    void setFavourite(bool favourite);
    void setPresence(const std::string& presence);

    // The contact's notifier set (made on first call). Dispatcher thread.
    std::shared_ptr<ContactNotifiers> getContactNotifiers();

protected:
    void createNotifiers() override;

private:
    // Stores `value` into `field` under the lock; true when it changed.
    template <typename T>
    bool store(T& field, const T& value);

    mutable std::mutex lock_;
    ContactCard card_;
    std::wstring nickname_;
    bool favourite_ = false;
    std::string presence_ = "Offline";
};

}  // namespace PlexaSamples::Contacts
