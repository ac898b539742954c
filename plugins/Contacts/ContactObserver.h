// ContactObserver: the callbacks a contact makes to its observers.
#pragma once

#include <string>

#include "framework/UnifiedBusinessObjectObserver.h"

namespace PlexaSamples::Contacts {

// Observer of a Contact, registered with the contact's addObserver. Each callback runs after
// the property has changed (read the new value from the contact), on the dispatcher thread,
// with no lock of the contact held.
//
// Thread-affine: called on the dispatcher thread.
class ContactObserver : public virtual PlexaUnified::UnifiedBusinessObjectObserver {
public:
    virtual void OnDisplayNameChanged() = 0;
    virtual void OnPhoneChanged() = 0;
    virtual void OnNicknameChanged() = 0;
    virtual void OnFavouriteChanged() = 0;
    virtual void OnPresenceChanged() = 0;

    // "ContactObserver".
    std::string getInterfaceName() override { return "ContactObserver"; }
};

}  // namespace PlexaSamples::Contacts
