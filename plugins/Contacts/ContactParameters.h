// The parameter value types of the Contacts plug-in's reflected types.
#pragma once

#include <memory>
#include <vector>

#include "ContactCard.h"
#include "reflection/ActualParameter.h"

namespace PlexaSamples::Contacts {

class Contact;
class ContactListener;

// "Contact" objects (made from an "object" parameter by the contact's reflector, or by the
// "null" parameter for the type name Contact, which holds an empty handle).
using ContactParameter = PlexaUnified::ActualParameter<std::shared_ptr<Contact>>;
// "list(Contact)": contacts given by GUID, separated by ";".
using ContactListParameter =
    PlexaUnified::ActualParameter<std::shared_ptr<std::vector<std::shared_ptr<Contact>>>>;
// "ContactCard" and "list(ContactCard)" (see ContactCard for the text forms).
using ContactCardParameter = PlexaUnified::ActualParameter<ContactCard>;
using ContactCardListParameter =
    PlexaUnified::ActualParameter<std::shared_ptr<std::vector<ContactCard>>>;
// "callback" parameters of the interface ContactListener.
using ContactListenerParameter = PlexaUnified::ActualParameter<std::shared_ptr<ContactListener>>;

}  // namespace PlexaSamples::Contacts
