// ContactService: the sample contact list service.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ContactCard.h"
#include "framework/ServiceBase.h"

namespace PlexaUnified {
class UnifiedFactory;
}

namespace PlexaSamples::Contacts {

class Contact;
class ContactListener;

// One change of the contact list, as list subscribers receive it: `added` is true for an
// insertion and false for a removal, `index` is the position of the first contact concerned
// (for a removal, its position before it was removed) and `count` the number of contacts
// inserted or removed there.
struct ContactListChange {
    bool added = false;
    int index = 0;
    int count = 0;
};

// A list of contacts kept in the order they were added, each with a unique e-mail address
// (compared ignoring letter case). Reflected under the interface name "ContactService";
// registered as the service "ContactService" with the id 12.
//
// Every change checks update access first (throws DispatcherAccessException off the dispatcher
// thread), then changes the list, then fires the notifier "contacts" or "selectedContact" and
// tells the contact listeners, with no lock held. Reads may come from any thread.
//
// Thread-affine once committed: changes on the dispatcher thread only.
class ContactService : public PlexaUnified::ServiceBase {
public:
    static constexpr unsigned int kServiceId = 12;
    static constexpr const char* kServiceName = "ContactService";

    // Dispatcher thread (a committed object). "ContactService", 12, "1.0"; always available.
    explicit ContactService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory);
    ~ContactService() override;

    // Reading.
    std::vector<std::shared_ptr<Contact>> getContacts() const;
    int getContactCount() const;
    // The contact whose e-mail address, or else whose display name, equals `query` ignoring
    // letter case; empty when none does.
    std::shared_ptr<Contact> findContact(const std::string& query) const;
    // The contact at `index` in list order; empty outside the list.
    std::shared_ptr<Contact> contactAt(int index) const;
    // The contacts whose display name begins with `initial` (ignoring letter case), in order.
    std::vector<std::shared_ptr<Contact>> findContactsByInitial(char initial) const;
    std::shared_ptr<Contact> getSelectedContact() const;
    // The last change of the list (what list subscribers are told on each notification).
    ContactListChange getLastListChange() const;

    // Changes; dispatcher thread.
    //
    // Appends a contact made from the card; empty (and nothing changes) when a contact with
    // that e-mail address exists already.
    std::shared_ptr<Contact> addContact(const ContactCard& card);
    // Appends a contact for every card whose e-mail address is new (the first card wins among
    // cards of one address), in one list change; returns how many were added.
    int importContacts(const std::vector<ContactCard>& cards);
    // Removes the contact; false when it is not in this service's list.
    bool removeContact(const std::shared_ptr<Contact>& contact);
    // Removes the contact with that e-mail address; false when there is none.
    bool removeContact(const std::string& email);
    // Removes each listed contact that is present; returns how many were removed.
    int removeContacts(const std::vector<std::string>& emails);
    int removeContacts(const std::vector<std::shared_ptr<Contact>>& contacts);
    // Records the presence status reported for the contact with that e-mail address; false when
    // there is none.
    bool setContactPresence(const std::string& email, const std::string& status);
    // Selects one of this service's contacts, or clears the selection with an empty handle;
    // false (and nothing changes) for a contact that is not in the list.
    bool setSelectedContact(const std::shared_ptr<Contact>& contact);
    // Registers a listener, held weakly, told of every later addition and removal.
    void addContactListener(const std::weak_ptr<ContactListener>& listener);

private:
    std::shared_ptr<Contact> findByEmailLocked(const std::string& email) const;
    int indexOfLocked(const std::shared_ptr<Contact>& contact) const;
    // Removes the contact at `index` and tells everyone; called without the lock.
    void removeAt(int index);
    void tellListeners(bool added, const std::vector<std::shared_ptr<Contact>>& contacts);

    mutable std::mutex lock_;
    std::vector<std::shared_ptr<Contact>> contacts_;
    std::shared_ptr<Contact> selected_;
    ContactListChange lastChange_;
    std::vector<std::weak_ptr<ContactListener>> listeners_;
};

}  // namespace PlexaSamples::Contacts
