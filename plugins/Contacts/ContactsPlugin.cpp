// The Contacts plug-in's injection entry: registers the contact service and the reflection of
// its types.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Contact.h"
#include "ContactCard.h"
#include "ContactListener.h"
#include "ContactService.h"
#include "framework/PluginEntry.h"
#include "interpreter/CallbackBuilder.h"
#include "reflection/ReflectionBuilder.h"
#include "reflection/StructureBuilder.h"

namespace PlexaSamples::Contacts {

namespace {

using PlexaUnified::overload;
using ContactPtr = std::shared_ptr<Contact>;

// addContact(string displayName, string email) takes the two fields of a card.
std::optional<ContactCard> cardOf(const std::string& displayName, const std::string& email) {
    return ContactCard::parse(displayName + ";" + email);
}

// Overloaded members need overload<...> to pick a signature by its parameter type, because a bare
// &S::removeContact would be ambiguous.
void reflectContactService() {
    using S = ContactService;
    // The count has no notifier of its own: it names "contacts", since it changes only when the
    // list does.
    PlexaUnified::reflect<S>(S::kServiceName)
        .listProperty("contacts", &S::getContacts, "contacts", &S::getLastListChange)
        .property("contactCount", &S::getContactCount, "contacts")
        .property("selectedContact", &S::getSelectedContact, &S::setSelectedContact,
                  "selectedContact",
                  [](const S& s, const ContactPtr& contact) {  // "null", or one of this service's
                      // Keep this one copy for the whole search: getContacts returns a new vector
                      // per call, so begin and end taken from two calls would not belong together.
                      auto contacts = s.getContacts();
                      // The empty handle passes first because it clears the selection. Otherwise
                      // handles are compared, so a different Contact object with the same e-mail
                      // address is refused.
                      return !contact ||
                             std::find(contacts.begin(), contacts.end(), contact) != contacts.end();
                  })
        .serviceProperties()
        .method("addContact", &S::addContact, {"card"})
        .method(
            "addContact",
            [](S& s, const std::string& name, const std::string& email) {
                // Dereferencing an empty optional is undefined, so this relies on the predicate
                // below having accepted the same two arguments.
                return s.addContact(*cardOf(name, email));
            },
            {"displayName", "email"},
            [](const std::string& name, const std::string& email) {
                // Builds the card exactly as the call does, so both agree on which arguments are
                // valid; keep them on the same helper.
                return cardOf(name, email).has_value();
            })
        .method("importContacts", &S::importContacts, {"cards"})
        .method("findContact", &S::findContact, {"query"})
        .method("contactAt", &S::contactAt, {"index"})
        .method("findContactsByInitial", &S::findContactsByInitial, {"initial"})
        .method("removeContact", overload<const ContactPtr&>(&S::removeContact), {"contact"})
        .method("removeContact", overload<const std::string&>(&S::removeContact), {"email"})
        .method("removeContacts", overload<const std::vector<std::string>&>(&S::removeContacts),
                {"emails"})
        .method("removeContacts", overload<const std::vector<ContactPtr>&>(&S::removeContacts),
                {"contacts"})
        .method("setContactPresence", &S::setContactPresence, {"email", "status"})
        .method("addContactListener", &S::addContactListener, {"listener"});
}

void reflectContactTypes() {
    // `presence` has a notifier name but no setter here, as it is changed through the service's
    // setContactPresence. `email` and `card` have neither.
    PlexaUnified::reflect<Contact>()
        .property("displayName", &Contact::getDisplayName, &Contact::setDisplayName, "displayName")
        .property("email", &Contact::getEmail)
        .property("phone", &Contact::getPhone, &Contact::setPhone, "phone")
        .property("nickname", &Contact::getNickname, &Contact::setNickname, "nickname")
        .property("favourite", &Contact::isFavourite, &Contact::setFavourite, "favourite")
        .property("presence", &Contact::getPresence, "presence")
        .property("card", &Contact::getCard);
    PlexaUnified::structure<ContactCard>()
        .parse(&ContactCard::parse)
        .parseList(&ContactCard::parseList)
        .text(&ContactCard::toText)
        .field("displayName", &ContactCard::displayName)
        .field("email", &ContactCard::email)
        .field("phone", &ContactCard::phone);
    PlexaUnified::callback<ContactListener>()  // also what createReflectionCallback makes
        .property("notifications", &ContactListener::getNotificationCount)
        .property("lastNotification", &ContactListener::getLastNotification);
}

}  // namespace

}  // namespace PlexaSamples::Contacts

// Registers the ContactService (name "ContactService", id 12) and the reflection of its types.
PLEXA_PLUGIN_ENTRY(Contacts, factory) {
    using namespace PlexaSamples::Contacts;
    reflectContactService();
    reflectContactTypes();
    // Comes after both reflection steps, so the types are described before the service is
    // registered. The ContactService constructor requires the dispatcher thread, and therefore so
    // does this entry.
    PlexaUnified::registerService(factory, std::make_shared<ContactService>(factory));
}
