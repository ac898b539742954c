// The reflectors of the Contacts plug-in.
#include "ContactReflectors.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../common/DescribedReturnValue.h"
#include "../common/FunctionMethod.h"
#include "../common/FunctionProperty.h"
#include "../common/ObjectListReturnValue.h"
#include "../common/ObjectProperties.h"
#include "../common/ObjectReturnValue.h"
#include "../common/Parameters.h"
#include "../common/ReturnValues.h"
#include "../common/ServiceProperties.h"
#include "Contact.h"
#include "ContactListener.h"
#include "ContactNotifiers.h"
#include "ContactParameters.h"
#include "ContactService.h"
#include "ContactServiceNotifiers.h"
#include "RecordingContactListener.h"
#include "framework/PropertyNotifierConnection.h"
#include "framework/UnifiedService.h"
#include "reflection/ListProperty.h"
#include "reflection/Methods.h"
#include "reflection/Properties.h"
#include "reflection/ReflectorFactory.h"

namespace PlexaSamples::Contacts {

namespace {

using PlexaUnified::ParametersCollection;
using PlexaUnified::PropertyNotifier;
using PlexaUnified::ReturnValue;
using Params = std::shared_ptr<ParametersCollection>;

// Exposes contacts, cards, listeners and the contact service by name. The helpers here wrap
// results as return values, and the reflector constructors fill the property and method tables
// with lambdas over them. Properties of live objects hold weak handles and cope with an object
// that has gone; service methods share ownership instead. Each method comes with an acceptance
// test that rules out parameters its body could not handle, so a body must run only with
// parameters that passed its test.
std::shared_ptr<ReturnValue> contactValue(std::shared_ptr<Contact> contact) {
    return std::make_shared<ObjectReturnValue>("Contact", std::move(contact));
}

// Copies the handles in order, so the result refers to the same contacts but does not follow later
// additions or removals in the source list. An empty vector gives an empty list value.
std::shared_ptr<ReturnValue> contactListValue(const std::vector<std::shared_ptr<Contact>>& list) {
    ObjectListReturnValue::Objects objects(list.begin(), list.end());
    return std::make_shared<ObjectListReturnValue>("list(Contact)", std::move(objects));
}

// Carries the card both as text and as a reflector for its fields. The reflector gets its own heap
// copy, so the value stays usable after the caller's card is gone.
std::shared_ptr<ReturnValue> cardValue(const ContactCard& card) {
    return std::make_shared<DescribedReturnValue>(
        "ContactCard", card.toText(),
        PlexaUnified::ReflectorFactory::GetReflectorForStruct("ContactCard",
                                                              std::make_shared<ContactCard>(card)));
}

// The `contacts` list property: its subscribers hear (added, index, count) of each change.
class ContactsProperty : public PlexaUnified::ListProperty {
public:
    explicit ContactsProperty(std::weak_ptr<ContactService> service)
        : ListProperty("list(Contact)", "contacts", true, false), service_(std::move(service)) {}

    // Once the service is gone this is an empty list, not a null value, so callers need no special
    // case.
    std::shared_ptr<ReturnValue> getValue() override {
        auto service = service_.lock();
        return contactListValue(service ? service->getContacts()
                                        : std::vector<std::shared_ptr<Contact>>());
    }
    // Together with setValue this makes the list read-only: no parameters are accepted, and a set
    // made regardless changes nothing. Contacts are added and removed through the service's
    // methods.
    bool acceptsSetParameters(Params) override { return false; }
    std::shared_ptr<ReturnValue> setValue(Params) override { return voidValue(); }

    // Returns an empty handle when the service no longer exists; otherwise the handle is weak, so
    // holding it does not keep the connection alive.
    std::weak_ptr<PlexaUnified::PropertyNotifierConnection> subscribe(
        std::function<void(bool, int, int)> callback) override {
        auto service = service_.lock();
        if (!service)
            return {};
        // The callback captures this weak handle. A strong one would let a subscription keep the
        // service alive.
        std::weak_ptr<ContactService> weak = service;
        return service->getContactServiceNotifiers()->getContactsNotifier()->connect(
            [weak, callback]() {
                if (auto living = weak.lock()) {
                    // The notifier passes no arguments, so the details are read back from the
                    // service. The service must therefore record a change before it fires the
                    // notifier.
                    auto change = living->getLastListChange();
                    callback(change.added, change.index, change.count);
                }
            });
    }

private:
    std::weak_ptr<ContactService> service_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

ContactServiceReflector::ContactServiceReflector(std::shared_ptr<ContactService> service)
    : service_(std::move(service)) {
    // Used by the method lambdas, which keep the service alive; the property lambdas below use the
    // weak handle instead.
    auto self = service_;
    std::weak_ptr<ContactService> weak = service_;
    auto notifiers = service_->getContactServiceNotifiers();
    auto properties = Properties();
    auto methods = Methods();

    properties->addProperty(std::make_shared<ContactsProperty>(weak));
    // Shares the notifier of the list itself, since the count can change only when the list does.
    properties->addProperty(readOnlyProperty<ContactService>(
        "int", "contactCount", true, notifiers->getContactsNotifier(), weak,
        [](ContactService& s) { return typedValue<int>("int", s.getContactCount()); }));
    properties->addProperty(std::make_shared<FunctionProperty>(
        "Contact", "selectedContact", false, notifiers->getSelectedContactNotifier(),
        [weak]() -> std::shared_ptr<ReturnValue> {
            auto living = weak.lock();
            // With the service gone, this reads the same as having no selection: a contact value
            // holding null.
            return contactValue(living ? living->getSelectedContact() : nullptr);
        },
        [weak](const Params& parameters) {
            // An "object" Contact of this service, or the "null" Contact to clear the selection.
            auto living = weak.lock();
            if (!living || !acceptsTypes<std::shared_ptr<Contact>>(parameters))
                return false;
            auto contact = valueAt<std::shared_ptr<Contact>>(parameters, 0);
            // The null handle means "select nothing", so it is accepted without looking in the
            // list.
            if (!contact)
                return true;
            auto contacts = living->getContacts();
            // Compares handles, not contents: another Contact object with the same e-mail address
            // is refused.
            return std::find(contacts.begin(), contacts.end(), contact) != contacts.end();
        },
        [weak](const Params& parameters) -> std::shared_ptr<ReturnValue> {
            auto living = weak.lock();
            if (!living)
                return voidValue();
            // Membership is not tested again here; that is the job of the acceptance lambda above.
            living->setSelectedContact(valueAt<std::shared_ptr<Contact>>(parameters, 0));
            // Reads the selection back, so the caller sees what the service now holds and not
            // merely what was passed in.
            return contactValue(living->getSelectedContact());
        }));
    addServiceProperties(*properties, notifiers->getAvailableNotifier(), weak);

    methods->addMethod(std::make_shared<FunctionMethod>(
        "Contact", "ContactCard card", "addContact", acceptsTypes<ContactCard>,
        [self](const Params& p) {
            return contactValue(self->addContact(valueAt<ContactCard>(p, 0)));
        }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "Contact", "string displayName, string email", "addContact",
        [](const Params& p) {
            return acceptsTypes<std::string, std::string>(p) &&
                   ContactCard::parse(valueAt<std::string>(p, 0) + ";" + valueAt<std::string>(p, 1))
                       .has_value();
        },
        [self](const Params& p) {
            // Parsed again because the acceptance test keeps no result. The dereference below
            // relies on that test having passed for the same parameters.
            auto card =
                ContactCard::parse(valueAt<std::string>(p, 0) + ";" + valueAt<std::string>(p, 1));
            return contactValue(self->addContact(*card));
        }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "int", "list(ContactCard) cards", "importContacts",
        [](const Params& p) {
            // A list parameter can have the right type and still hold a null pointer, which the
            // body would dereference.
            return acceptsTypes<std::shared_ptr<std::vector<ContactCard>>>(p) &&
                   valueAt<std::shared_ptr<std::vector<ContactCard>>>(p, 0) != nullptr;
        },
        [self](const Params& p) {
            auto cards = valueAt<std::shared_ptr<std::vector<ContactCard>>>(p, 0);
            return typedValue<int>("int", self->importContacts(*cards));
        }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "Contact", "string query", "findContact", acceptsTypes<std::string>,
        [self](const Params& p) {
            return contactValue(self->findContact(valueAt<std::string>(p, 0)));
        }));
    // The index goes to the service as it is; no range is checked here.
    methods->addMethod(std::make_shared<FunctionMethod>(
        "Contact", "int index", "contactAt", acceptsTypes<int>,
        [self](const Params& p) { return contactValue(self->contactAt(valueAt<int>(p, 0))); }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "list(Contact)", "char initial", "findContactsByInitial", acceptsTypes<char>,
        [self](const Params& p) {
            return contactListValue(self->findContactsByInitial(valueAt<char>(p, 0)));
        }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "bool", "Contact contact", "removeContact",
        [](const Params& p) {
            // The "null" parameter for Contact has the right type but an empty handle. It is
            // refused here, whereas for selectedContact it is meaningful and clears the selection.
            return acceptsTypes<std::shared_ptr<Contact>>(p) &&
                   valueAt<std::shared_ptr<Contact>>(p, 0) != nullptr;
        },
        [self](const Params& p) {
            return typedValue<bool>("bool",
                                    self->removeContact(valueAt<std::shared_ptr<Contact>>(p, 0)));
        }));
    // Overload by e-mail address, told apart from the one above by its parameter type.
    methods->addMethod(std::make_shared<FunctionMethod>(
        "bool", "string email", "removeContact", acceptsTypes<std::string>,
        [self](const Params& p) {
            return typedValue<bool>("bool", self->removeContact(valueAt<std::string>(p, 0)));
        }));
    // The two removeContacts overloads both take one list and differ in the element type: strings
    // here, contact handles in the next one. Both refuse a null list, since their bodies
    // dereference it.
    methods->addMethod(std::make_shared<FunctionMethod>(
        "int", "list(string) emails", "removeContacts",
        [](const Params& p) {
            return acceptsTypes<std::shared_ptr<std::vector<std::string>>>(p) &&
                   valueAt<std::shared_ptr<std::vector<std::string>>>(p, 0) != nullptr;
        },
        [self](const Params& p) {
            auto emails = valueAt<std::shared_ptr<std::vector<std::string>>>(p, 0);
            return typedValue<int>("int", self->removeContacts(*emails));
        }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "int", "list(Contact) contacts", "removeContacts",
        [](const Params& p) {
            return acceptsTypes<std::shared_ptr<std::vector<std::shared_ptr<Contact>>>>(p) &&
                   valueAt<std::shared_ptr<std::vector<std::shared_ptr<Contact>>>>(p, 0) != nullptr;
        },
        [self](const Params& p) {
            auto contacts = valueAt<std::shared_ptr<std::vector<std::shared_ptr<Contact>>>>(p, 0);
            return typedValue<int>("int", self->removeContacts(*contacts));
        }));
    // The way to change presence by name: the contact's own `presence` property is read-only.
    methods->addMethod(std::make_shared<FunctionMethod>(
        "bool", "string email, string status", "setContactPresence",
        acceptsTypes<std::string, std::string>, [self](const Params& p) {
            return typedValue<bool>("bool", self->setContactPresence(valueAt<std::string>(p, 0),
                                                                     valueAt<std::string>(p, 1)));
        }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "VOID", "ContactListener listener", "addContactListener",
        [](const Params& p) {
            // Refuses a null listener, so the service is never handed an empty handle through this
            // method.
            return acceptsTypes<std::shared_ptr<ContactListener>>(p) &&
                   valueAt<std::shared_ptr<ContactListener>>(p, 0) != nullptr;
        },
        [self](const Params& p) {
            self->addContactListener(valueAt<std::shared_ptr<ContactListener>>(p, 0));
            return voidValue();
        }));
}

// Lets the service be passed on as a parameter; the parameter is built from the handle this
// reflector holds.
std::shared_ptr<PlexaUnified::FormalParameter> ContactServiceReflector::toFormalParameter() {
    return std::make_shared<PlexaUnified::ActualParameter<std::shared_ptr<ContactService>>>(
        "ContactService", "service", service_);
}

// ---------------------------------------------------------------------------------------------

ContactReflector::ContactReflector(std::shared_ptr<Contact> contact)
    : contact_(std::move(contact)) {
    // The getters and setters below go through this weak handle, so a property object held
    // elsewhere does not keep the contact alive.
    std::weak_ptr<Contact> weak = contact_;
    auto notifiers = contact_->getContactNotifiers();
    auto properties = Properties();

    properties->addProperty(settableProperty<std::string, Contact>(
        "string", "displayName", notifiers->getDisplayNameNotifier(), weak,
        [](Contact& c) { return typedValue<std::string>("string", c.getDisplayName()); },
        [](Contact& c, const std::string& v) { c.setDisplayName(v); }));
    // Has no notifier and no setter because a contact's e-mail address does not change after
    // construction.
    properties->addProperty(readOnlyProperty<Contact>(
        "string", "email", true, nullptr, weak,
        [](Contact& c) { return typedValue<std::string>("string", c.getEmail()); }));
    properties->addProperty(settableProperty<std::string, Contact>(
        "string", "phone", notifiers->getPhoneNotifier(), weak,
        [](Contact& c) { return typedValue<std::string>("string", c.getPhone()); },
        [](Contact& c, const std::string& v) { c.setPhone(v); }));
    properties->addProperty(settableProperty<std::wstring, Contact>(
        "wstring", "nickname", notifiers->getNicknameNotifier(), weak,
        [](Contact& c) { return typedValue<std::wstring>("wstring", c.getNickname()); },
        [](Contact& c, const std::wstring& v) { c.setNickname(v); }));
    properties->addProperty(settableProperty<bool, Contact>(
        "bool", "favourite", notifiers->getFavouriteNotifier(), weak,
        [](Contact& c) { return typedValue<bool>("bool", c.isFavourite()); },
        [](Contact& c, const bool& v) { c.setFavourite(v); }));
    // Read-only here but still with a notifier, because the value does change, through
    // Contact::setPresence.
    properties->addProperty(readOnlyProperty<Contact>(
        "string", "presence", true, notifiers->getPresenceNotifier(), weak,
        [](Contact& c) { return typedValue<std::string>("string", c.getPresence()); }));
    // Each read takes a snapshot; a card obtained earlier does not follow later changes. There is
    // no notifier for the card as a whole, so watch displayName and phone to learn when to read it
    // again.
    properties->addProperty(
        readOnlyProperty<Contact>("ContactCard", "card", false, nullptr, weak,
                                  [](Contact& c) { return cardValue(c.getCard()); }));
}

std::shared_ptr<PlexaUnified::FormalParameter> ContactReflector::toFormalParameter() {
    return std::make_shared<ContactParameter>("Contact", "contact", contact_);
}

// ---------------------------------------------------------------------------------------------

ContactCardReflector::ContactCardReflector(ContactCard card) : card_(std::move(card)) {
    auto properties = Properties();
    // Registers one read-only string. The getter owns a copy of the value, so it depends neither
    // on this reflector nor on card_ and stays valid if the property outlives them.
    auto field = [properties](const std::string& name, std::string value) {
        properties->addProperty(std::make_shared<FunctionProperty>(
            "string", name, true, nullptr,
            [value]() { return typedValue<std::string>("string", value); }));
    };
    field("displayName", card_.displayName);
    field("email", card_.email);
    // Registered even when empty, so a card without a phone number shows "" here, while toText()
    // leaves the field out.
    field("phone", card_.phone);
}

// Passes the card by value, unlike the other reflectors, which pass a shared handle.
std::shared_ptr<PlexaUnified::FormalParameter> ContactCardReflector::toFormalParameter() {
    return std::make_shared<ContactCardParameter>("ContactCard", "card", card_);
}

// ---------------------------------------------------------------------------------------------

ContactListenerReflector::ContactListenerReflector(std::shared_ptr<ContactListener> listener)
    : listener_(std::move(listener)) {
    // Only a recording listener has anything to show. For other listeners the constructor ends
    // here with no properties, but listener_ is already set, so toFormalParameter() still works.
    auto recording = std::dynamic_pointer_cast<RecordingContactListener>(listener_);
    if (!recording)
        return;
    std::weak_ptr<RecordingContactListener> weak = recording;
    // Neither of these two properties has a notifier, so a client has to read them again to see
    // new notifications.
    Properties()->addProperty(readOnlyProperty<RecordingContactListener>(
        "int", "notifications", true, nullptr, weak, [](RecordingContactListener& l) {
            return typedValue<int>("int", l.getNotificationCount());
        }));
    Properties()->addProperty(readOnlyProperty<RecordingContactListener>(
        "string", "lastNotification", true, nullptr, weak, [](RecordingContactListener& l) {
            return typedValue<std::string>("string", l.getLastNotification());
        }));
}

// Typed as the ContactListener interface whatever the concrete listener is, which is the type
// addContactListener tests for.
std::shared_ptr<PlexaUnified::FormalParameter> ContactListenerReflector::toFormalParameter() {
    return std::make_shared<ContactListenerParameter>("ContactListener", "listener", listener_);
}

}  // namespace PlexaSamples::Contacts
