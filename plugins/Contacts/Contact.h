// Contact: one entry of the contact service, a business object with its own reflector.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "ContactCard.h"
#include "framework/NamedNotifiers.h"
#include "framework/UnifiedBusinessObjectImpl.h"

namespace PlexaUnified {
class UnifiedFactory;
}

namespace PlexaSamples::Contacts {

// A contact: the fields of its card (display name, e-mail address, phone), a nickname, a
// favourite mark and the presence status last reported for it (a status name such as
// "Available"; "Offline" until something reports one). The e-mail address is the contact's key
// and never changes. Reflected under the interface name "Contact".
//
// Each setter checks update access first (throws DispatcherAccessException off the dispatcher
// thread), stores the value and, when it changed, fires the notifier of the property (named as
// the property: "displayName", "phone", "nickname", "favourite", "presence"). Getters may be
// called on any thread.
class Contact : public PlexaUnified::UnifiedBusinessObjectImpl {
public:
    static constexpr const char* kReflectedName = "Contact";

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

    // The notifier of the property `name`. Thread-safe.
    std::shared_ptr<PlexaUnified::PropertyNotifier> notifier(std::string_view name) {
        return named_.get(name);
    }

protected:
    void createNotifiers() override;

private:
    // Stores `value` into `field` under the lock; true when it changed.
    template <typename T>
    bool store(T& field, const T& value);

    PlexaUnified::NamedNotifiers named_;
    mutable std::mutex lock_;
    ContactCard card_;
    std::wstring nickname_;
    bool favourite_ = false;
    std::string presence_ = "Offline";
};

}  // namespace PlexaSamples::Contacts
