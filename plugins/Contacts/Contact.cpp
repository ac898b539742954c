// Contact: the contact business object.
#include "Contact.h"

#include <utility>

namespace PlexaSamples::Contacts {

Contact::Contact(std::shared_ptr<PlexaUnified::UnifiedFactory> factory, const ContactCard& card)
    : BusinessObjectBase(std::move(factory)),
      email_(card.email),
      displayName_(card.displayName),
      phone_(card.phone) {}

ContactCard Contact::getCard() const {
    ContactCard card;
    card.displayName = getDisplayName();
    card.email = email_;
    card.phone = getPhone();
    return card;
}

}  // namespace PlexaSamples::Contacts
