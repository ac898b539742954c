// The reflectors of the Contacts plug-in: the service, its contacts, contact cards and listeners.
#pragma once

#include <memory>

#include "ContactCard.h"
#include "reflection/Reflector.h"

namespace PlexaSamples::Contacts {

class Contact;
class ContactListener;
class ContactService;
class RecordingContactListener;

// ContactService: the properties `contacts` (list of Contact, with list-change notifications),
// `contactCount`, `selectedContact` (set with an "object" or "null" Contact parameter),
// `available`, `serviceName`, `serviceId`, `serviceVersion`; the methods addContact (a
// ContactCard, or display name and e-mail), importContacts, findContact, contactAt,
// findContactsByInitial, removeContact (a Contact or an e-mail), removeContacts (e-mails or
// contacts), setContactPresence and addContactListener.
class ContactServiceReflector : public PlexaUnified::Reflector {
public:
    explicit ContactServiceReflector(std::shared_ptr<ContactService> service);
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override;

private:
    std::shared_ptr<ContactService> service_;
};

// Contact: `displayName`, `phone`, `nickname` (wstring), `favourite` (settable); `email`,
// `presence` and `card` (a ContactCard) read-only.
class ContactReflector : public PlexaUnified::Reflector {
public:
    explicit ContactReflector(std::shared_ptr<Contact> contact);
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override;

private:
    std::shared_ptr<Contact> contact_;
};

// The structure ContactCard: `displayName`, `email`, `phone`, read-only.
class ContactCardReflector : public PlexaUnified::Reflector {
public:
    explicit ContactCardReflector(ContactCard card);
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override;

private:
    ContactCard card_;
};

// The callback ContactListener: `notifications` and `lastNotification` when it is the
// plug-in's recording listener; its parameter form for addContactListener.
class ContactListenerReflector : public PlexaUnified::Reflector {
public:
    explicit ContactListenerReflector(std::shared_ptr<ContactListener> listener);
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override;

private:
    std::shared_ptr<ContactListener> listener_;
};

}  // namespace PlexaSamples::Contacts
