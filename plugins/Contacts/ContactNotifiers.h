// ContactNotifiers: the property notifiers of a contact.
#pragma once

#include <memory>

#include "ContactObserver.h"
#include "framework/PropertyNotifierImpl.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"

namespace PlexaSamples::Contacts {

// The notifier set of a Contact: the GUID notifier plus one notifier per changing property.
// Registered as an observer of its own contact, it turns each change callback into a firing of
// the property's notifier. Notifiers are made on first request; dispatcher thread only.
class ContactNotifiers : public PlexaUnified::UnifiedBusinessObjectNotifiersImpl,
                         public ContactObserver {
public:
    std::shared_ptr<PlexaUnified::PropertyNotifier> getDisplayNameNotifier() {
        return createIfMissing(displayName_);
    }
    std::shared_ptr<PlexaUnified::PropertyNotifier> getPhoneNotifier() {
        return createIfMissing(phone_);
    }
    std::shared_ptr<PlexaUnified::PropertyNotifier> getNicknameNotifier() {
        return createIfMissing(nickname_);
    }
    std::shared_ptr<PlexaUnified::PropertyNotifier> getFavouriteNotifier() {
        return createIfMissing(favourite_);
    }
    std::shared_ptr<PlexaUnified::PropertyNotifier> getPresenceNotifier() {
        return createIfMissing(presence_);
    }

    void OnDisplayNameChanged() override { fireIfCreated(displayName_); }
    void OnPhoneChanged() override { fireIfCreated(phone_); }
    void OnNicknameChanged() override { fireIfCreated(nickname_); }
    void OnFavouriteChanged() override { fireIfCreated(favourite_); }
    void OnPresenceChanged() override { fireIfCreated(presence_); }

private:
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> displayName_;
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> phone_;
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> nickname_;
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> favourite_;
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> presence_;
};

}  // namespace PlexaSamples::Contacts
