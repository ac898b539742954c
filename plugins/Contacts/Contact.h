// Contact: one entry of the contact service, a business object with its own reflector.
#pragma once

#include <memory>
#include <string>

#include "ContactCard.h"
#include "framework/Guarded.h"
#include "reflection/BusinessObjectBase.h"

namespace PlexaUnified {
class UnifiedFactory;
}

namespace PlexaSamples::Contacts {

// A contact: the fields of its card (display name, e-mail address, phone), a nickname, a
// favourite mark and the presence status last reported for it (a status name such as
// "Available"; "Offline" until something reports one). The e-mail address is the contact's key
// and never changes. Reflected under its interface name "Contact".
//
// Each setter checks update access first (throws DispatcherAccessException off the dispatcher
// thread), stores the value and, when it changed, fires the notifier of the property (named as
// the property: "displayName", "phone", "nickname", "favourite", "presence"). Getters may be
// called on any thread: every field they read is guarded.
class Contact : public PlexaUnified::BusinessObjectBase<Contact> {
public:
    static constexpr const char* kReflectedName = "Contact";

    // A committed contact: dispatcher thread only.
    Contact(std::shared_ptr<PlexaUnified::UnifiedFactory> factory, const ContactCard& card);

    ContactCard getCard() const;
    std::string getDisplayName() const { return displayName_.get(); }
    std::string getEmail() const { return email_; }
    std::string getPhone() const { return phone_.get(); }
    std::wstring getNickname() const { return nickname_.get(); }
    bool isFavourite() const { return favourite_.get(); }
    std::string getPresence() const { return presence_.get(); }

    void setDisplayName(const std::string& displayName) {
        change(displayName_, displayName, "displayName");
    }
    void setPhone(const std::string& phone) { change(phone_, phone, "phone"); }
    void setNickname(const std::wstring& nickname) { change(nickname_, nickname, "nickname"); }
    void setFavourite(bool favourite) { change(favourite_, favourite, "favourite"); }
    void setPresence(const std::string& presence) { change(presence_, presence, "presence"); }

private:
    const std::string email_;
    PlexaUnified::Guarded<std::string> displayName_;
    PlexaUnified::Guarded<std::string> phone_;
    PlexaUnified::Guarded<std::wstring> nickname_;
    PlexaUnified::Guarded<bool> favourite_{false};
    PlexaUnified::Guarded<std::string> presence_{"Offline"};
};

}  // namespace PlexaSamples::Contacts
