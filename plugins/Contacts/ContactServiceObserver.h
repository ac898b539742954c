// ContactServiceObserver: the callbacks the contact service makes to its observers.
#pragma once

#include <string>

#include "framework/UnifiedServiceObserver.h"

namespace PlexaSamples::Contacts {

// Observer of the ContactService. Besides availability it hears of changes to the contact list
// and to the selected contact. Callbacks run on the dispatcher thread after the change, with no
// lock of the service held.
//
// Thread-affine: called on the dispatcher thread.
class ContactServiceObserver : public virtual PlexaUnified::UnifiedServiceObserver {
public:
    // Contacts were added or removed; ContactService::getLastListChange() says which.
    virtual void OnContactsChanged() = 0;
    virtual void OnSelectedContactChanged() = 0;

    // "ContactServiceObserver".
    std::string getInterfaceName() override { return "ContactServiceObserver"; }
};

}  // namespace PlexaSamples::Contacts
