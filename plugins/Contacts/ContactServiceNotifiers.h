// ContactServiceNotifiers: the property notifiers of the contact service.
#pragma once

#include <memory>

#include "ContactServiceObserver.h"
#include "framework/PropertyNotifierImpl.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"
#include "framework/UnifiedServiceNotifiers.h"

namespace PlexaSamples::Contacts {

// The notifier set of the ContactService: GUID, availability, the contact list (which also
// stands for the contact count) and the selected contact. Registered as an observer of its own
// service. Notifiers are made on first request; dispatcher thread only.
class ContactServiceNotifiers : public PlexaUnified::UnifiedServiceNotifiers,
                                public PlexaUnified::UnifiedBusinessObjectNotifiersImpl,
                                public ContactServiceObserver {
public:
    std::shared_ptr<PlexaUnified::PropertyNotifier> getAvailableNotifier() override {
        return createIfMissing(available_);
    }
    std::shared_ptr<PlexaUnified::PropertyNotifier> getContactsNotifier() {
        return createIfMissing(contacts_);
    }
    std::shared_ptr<PlexaUnified::PropertyNotifier> getSelectedContactNotifier() {
        return createIfMissing(selected_);
    }

    void OnAvailableChanged() override { fireIfCreated(available_); }
    void OnContactsChanged() override { fireIfCreated(contacts_); }
    void OnSelectedContactChanged() override { fireIfCreated(selected_); }

private:
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> available_;
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> contacts_;
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> selected_;
};

}  // namespace PlexaSamples::Contacts
