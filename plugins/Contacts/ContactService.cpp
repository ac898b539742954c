// ContactService: the contact list and its changes.
#include "ContactService.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "Contact.h"
#include "ContactListener.h"

namespace PlexaSamples::Contacts {

namespace {

// Holds the contact list, the selection, the last list change and the listeners under one mutex,
// and publishes what changes. A list change checks update access, decides and edits in short
// locked blocks, and releases the mutex before notifying anyone. That release matters because the
// mutex is not recursive: a subscriber that reads the service from its callback would otherwise
// block itself. Helpers whose names end in Locked expect the caller to hold the mutex already.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, so a plain char
               // must pass through unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

ContactService::ContactService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
    : ServiceBase(std::move(factory), {kServiceName, kServiceId}) {}

ContactService::~ContactService() = default;

std::vector<std::shared_ptr<Contact>> ContactService::getContacts() const {
    std::lock_guard<std::mutex> lock(lock_);
    // Returns a copy of the list, so the caller can iterate without the lock; the Contact objects
    // themselves are shared.
    return contacts_;
}

int ContactService::getContactCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return static_cast<int>(contacts_.size());
}

std::shared_ptr<Contact> ContactService::findContact(const std::string& query) const {
    std::lock_guard<std::mutex> lock(lock_);
    // The whole list is searched by e-mail before any name is tried, so an e-mail match wins over
    // an earlier contact whose display name matches.
    if (auto byEmail = findByEmailLocked(query))
        return byEmail;
    for (const auto& contact : contacts_)
        if (equalIgnoringCase(contact->getDisplayName(), query))
            return contact;
    return {};
}

std::shared_ptr<Contact> ContactService::contactAt(int index) const {
    std::lock_guard<std::mutex> lock(lock_);
    if (index < 0 || index >= static_cast<int>(contacts_.size()))
        return {};
    return contacts_[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<Contact>> ContactService::findContactsByInitial(char initial) const {
    std::lock_guard<std::mutex> lock(lock_);
    std::vector<std::shared_ptr<Contact>> found;
    for (const auto& contact : contacts_) {
        auto name = contact->getDisplayName();
        // The empty check guards name[0]. Only the first byte is compared, so a multi-byte first
        // character is not matched as a whole.
        if (!name.empty() && std::tolower(static_cast<unsigned char>(name[0])) ==
                                 std::tolower(static_cast<unsigned char>(initial)))
            found.push_back(contact);
    }
    return found;
}

std::shared_ptr<Contact> ContactService::getSelectedContact() const {
    std::lock_guard<std::mutex> lock(lock_);
    return selected_;
}

ContactListChange ContactService::getLastListChange() const {
    std::lock_guard<std::mutex> lock(lock_);
    return lastChange_;
}

std::shared_ptr<Contact> ContactService::addContact(const ContactCard& card) {
    EnsureUpdateAccess(true);
    {
        // The lock is dropped between this check and the append; the address stays free meanwhile
        // because update access confines changes to one thread.
        std::lock_guard<std::mutex> lock(lock_);
        if (findByEmailLocked(card.email))
            return {};
    }
    auto contact = std::make_shared<Contact>(getFactory(), card);
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Recorded before the append, while the size still equals the new contact's index: with
        // three contacts the change is {true, 3, 1}.
        lastChange_ = {true, static_cast<int>(contacts_.size()), 1};
        contacts_.push_back(contact);
    }
    notify("contacts");
    tellListeners(true, {contact});
    return contact;
}

int ContactService::importContacts(const std::vector<ContactCard>& cards) {
    EnsureUpdateAccess(true);
    std::vector<std::shared_ptr<Contact>> added;
    for (const auto& card : cards) {
        // Contacts accepted earlier in this batch are not in contacts_ yet, so repeated addresses
        // among the cards must be looked for here.
        bool known = std::any_of(added.begin(), added.end(), [&](const auto& contact) {
            return equalIgnoringCase(contact->getEmail(), card.email);
        });
        {
            std::lock_guard<std::mutex> lock(lock_);
            known = known || findByEmailLocked(card.email) != nullptr;
        }
        if (!known)
            added.push_back(std::make_shared<Contact>(getFactory(), card));
    }
    // With nothing new, lastChange_ stays as it was and nobody is notified.
    if (added.empty())
        return 0;
    {
        std::lock_guard<std::mutex> lock(lock_);
        lastChange_ = {true, static_cast<int>(contacts_.size()), static_cast<int>(added.size())};
        contacts_.insert(contacts_.end(), added.begin(), added.end());
    }
    notify("contacts");
    tellListeners(true, added);
    return static_cast<int>(added.size());
}

bool ContactService::removeContact(const std::shared_ptr<Contact>& contact) {
    EnsureUpdateAccess(true);
    int index;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The index remains valid after the lock is released because only the dispatcher thread
        // changes the list.
        index = indexOfLocked(contact);
    }
    if (index < 0)
        return false;
    removeAt(index);
    return true;
}

bool ContactService::removeContact(const std::string& email) {
    EnsureUpdateAccess(true);
    int index;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // An unknown address gives an empty pointer, which indexOfLocked turns into -1.
        index = indexOfLocked(findByEmailLocked(email));
    }
    if (index < 0)
        return false;
    removeAt(index);
    return true;
}

int ContactService::removeContacts(const std::vector<std::string>& emails) {
    EnsureUpdateAccess(true);
    int removed = 0;
    // Each removal is published separately, with its index taken from the list as it then stands:
    // removing the first two contacts in order reports index 0 twice. A repeated address counts
    // once.
    for (const auto& email : emails)
        removed += removeContact(email) ? 1 : 0;
    return removed;
}

int ContactService::removeContacts(const std::vector<std::shared_ptr<Contact>>& contacts) {
    EnsureUpdateAccess(true);
    int removed = 0;
    for (const auto& contact : contacts)
        removed += removeContact(contact) ? 1 : 0;
    return removed;
}

bool ContactService::setContactPresence(const std::string& email, const std::string& status) {
    EnsureUpdateAccess(true);
    std::shared_ptr<Contact> contact;
    {
        std::lock_guard<std::mutex> lock(lock_);
        contact = findByEmailLocked(email);
    }
    if (!contact)
        return false;
    contact->setPresence(status);
    return true;
}

bool ContactService::setSelectedContact(const std::shared_ptr<Contact>& contact) {
    EnsureUpdateAccess(true);
    {
        std::lock_guard<std::mutex> lock(lock_);
        // An empty handle skips the membership test, since it means clearing the selection.
        if (contact && indexOfLocked(contact) < 0)
            return false;
        // Selecting the current contact again succeeds without a notification.
        if (selected_ == contact)
            return true;
        selected_ = contact;
    }
    notify("selectedContact");
    return true;
}

void ContactService::addContactListener(const std::weak_ptr<ContactListener>& listener) {
    std::lock_guard<std::mutex> lock(lock_);
    listeners_.push_back(listener);
}

std::shared_ptr<Contact> ContactService::findByEmailLocked(const std::string& email) const {
    for (const auto& contact : contacts_)
        if (equalIgnoringCase(contact->getEmail(), email))
            return contact;
    return {};
}

int ContactService::indexOfLocked(const std::shared_ptr<Contact>& contact) const {
    if (!contact)
        return -1;
    // Compares pointers, not addresses, so another Contact object with the same e-mail is not
    // found.
    auto it = std::find(contacts_.begin(), contacts_.end(), contact);
    return it == contacts_.end() ? -1 : static_cast<int>(it - contacts_.begin());
}

void ContactService::removeAt(int index) {
    // Keeps the contact alive after it leaves the list, for the listeners told at the end.
    std::shared_ptr<Contact> removed;
    bool wasSelected = false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        removed = contacts_[static_cast<std::size_t>(index)];
        contacts_.erase(contacts_.begin() + index);
        lastChange_ = {false, index, 1};
        // Cleared under the same lock as the erase, so no reader sees a selected contact that has
        // left the list.
        if (selected_ == removed) {
            selected_.reset();
            wasSelected = true;
        }
    }
    notify("contacts");
    if (wasSelected)
        notify("selectedContact");
    tellListeners(false, {removed});
}

void ContactService::tellListeners(bool added,
                                   const std::vector<std::shared_ptr<Contact>>& contacts) {
    // Strong references keep the listeners alive through the calls below, which run without the
    // lock. A listener registered during a callback first hears of the next change.
    std::vector<std::shared_ptr<ContactListener>> living;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Expired listeners are dropped here, when a change is told, rather than when they die.
        auto dead = std::remove_if(listeners_.begin(), listeners_.end(),
                                   [](const auto& listener) { return listener.expired(); });
        listeners_.erase(dead, listeners_.end());
        for (const auto& listener : listeners_)
            if (auto strong = listener.lock())
                living.push_back(std::move(strong));
    }
    for (const auto& listener : living)
        for (const auto& contact : contacts) {
            if (added)
                listener->onContactAdded(contact);
            else
                listener->onContactRemoved(contact);
        }
}

}  // namespace PlexaSamples::Contacts
