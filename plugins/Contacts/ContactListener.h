// ContactListener: the callback interface through which the contact service reports changes.
#pragma once

#include <memory>
#include <string>

#include "reflection/UnifiedCallback.h"

namespace PlexaSamples::Contacts {

class Contact;

// A callback a host hands to ContactService::addContactListener (reflected as a "callback"
// parameter of the interface "ContactListener"). The service holds it weakly and calls it on the
// dispatcher thread after each addition and removal.
//
// Thread-affine: called on the dispatcher thread.
class ContactListener : public PlexaUnified::UnifiedCallback {
public:
    virtual void onContactAdded(const std::shared_ptr<Contact>& contact) = 0;
    virtual void onContactRemoved(const std::shared_ptr<Contact>& contact) = 0;

    // "ContactListener".
    std::string getInterfaceName() override { return "ContactListener"; }
};

}  // namespace PlexaSamples::Contacts
