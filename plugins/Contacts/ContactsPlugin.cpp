// The Contacts plug-in's injection entry: registers the contact service and the reflection of
// its types.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Contact.h"
#include "ContactListener.h"
#include "ContactParameters.h"
#include "ContactReflectors.h"
#include "ContactService.h"
#include "RecordingContactListener.h"
#include "foundation/Export.h"
#include "foundation/Logging.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedFactory.h"
#include "interpreter/ReflectionCallbackFactory.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/ReflectorFactory.h"

namespace PlexaSamples::Contacts {

namespace {

constexpr const char* kFile = "plugins/Contacts/ContactsPlugin";

PlexaLogger* logger() {
    static PlexaLogger* const instance = PlexaLogger_getLogger("contacts");
    return instance;
}

using PlexaUnified::ActualParameterFactory;
using PlexaUnified::FormalParameter;
using PlexaUnified::ReflectorFactory;

// "list(Contact)": GUIDs separated by ";", each naming a Contact of the objects map; an empty
// handle when any is missing or not a contact.
std::shared_ptr<FormalParameter> contactListParameter(const std::string& value,
                                                      ActualParameterFactory::ObjectMap objects) {
    if (!objects)
        return {};
    auto contacts = std::make_shared<std::vector<std::shared_ptr<Contact>>>();
    std::stringstream pieces(value);
    std::string guid;
    while (std::getline(pieces, guid, ';')) {
        auto it = objects->find(guid);
        auto contact =
            it == objects->end() ? nullptr : std::dynamic_pointer_cast<Contact>(it->second);
        if (!contact)
            return {};
        contacts->push_back(std::move(contact));
    }
    return std::make_shared<ContactListParameter>("list(Contact)", "contacts", contacts);
}

void registerReflection() {
    ReflectorFactory::AddReflectorFactoryMethod(
        "ContactService", [](std::shared_ptr<PlexaUnified::UnifiedBusinessObject> object) {
            auto service = std::dynamic_pointer_cast<ContactService>(object);
            return service ? std::make_shared<ContactServiceReflector>(service) : nullptr;
        });
    ReflectorFactory::AddReflectorFactoryMethod(
        "Contact", [](std::shared_ptr<PlexaUnified::UnifiedBusinessObject> object) {
            auto contact = std::dynamic_pointer_cast<Contact>(object);
            return contact ? std::make_shared<ContactReflector>(contact) : nullptr;
        });
    ReflectorFactory::AddReflectorFactoryMethodForStruct(
        "ContactCard", [](std::shared_ptr<void> data) -> std::shared_ptr<PlexaUnified::Reflector> {
            if (!data)
                return {};
            return std::make_shared<ContactCardReflector>(*static_cast<ContactCard*>(data.get()));
        });
    ReflectorFactory::AddReflectorFactoryMethodForCallback(
        "ContactListener", [](std::shared_ptr<PlexaUnified::UnifiedCallback> callback) {
            auto listener = std::dynamic_pointer_cast<ContactListener>(callback);
            return listener ? std::make_shared<ContactListenerReflector>(listener) : nullptr;
        });

    ActualParameterFactory::AddActualParameterFactoryMethodForStruct(
        "ContactCard", [](std::string value) -> std::shared_ptr<FormalParameter> {
            auto card = ContactCard::parse(value);
            if (!card)
                return {};
            return std::make_shared<ContactCardParameter>("ContactCard", "card", *card);
        });
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfStruct(
        "ContactCard", [](std::string value) -> std::shared_ptr<FormalParameter> {
            auto cards = ContactCard::parseList(value);
            if (!cards)
                return {};
            return std::make_shared<ContactCardListParameter>(
                "list(ContactCard)", "cards",
                std::make_shared<std::vector<ContactCard>>(std::move(*cards)));
        });
    ActualParameterFactory::AddActualParameterFactoryMethodForNullUnifiedBusinessObject(
        "Contact", []() -> std::shared_ptr<FormalParameter> {
            return std::make_shared<ContactParameter>("null", "Contact", nullptr);
        });
    ActualParameterFactory::AddActualParameterFactoryMethodForUnifiedBusinessObject(
        "Contact",
        [](std::string guid,
           ActualParameterFactory::ObjectMap objects) -> std::shared_ptr<FormalParameter> {
            if (!objects)
                return {};
            auto it = objects->find(guid);
            auto contact =
                it == objects->end() ? nullptr : std::dynamic_pointer_cast<Contact>(it->second);
            if (!contact)
                return {};
            return std::make_shared<ContactParameter>("Contact", "contact", contact);
        });
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfUnifiedBusinessObject(
        "Contact", contactListParameter);

    PlexaUnified::ReflectionCallbackFactory::AddCallbackFactoryMethodForCallback(
        "ContactListener", [](std::string) -> std::shared_ptr<PlexaUnified::ReflectionCallback> {
            return std::make_shared<RecordingContactListener>();
        });
}

}  // namespace

}  // namespace PlexaSamples::Contacts

// Registers the ContactService (name "ContactService", id 12) and the reflection of its types.
// Runs on the dispatcher thread, once per load of the library and again after a factory reset.
extern "C" PLEXA_EXPORT void InjectContacts(std::shared_ptr<PlexaUnified::UnifiedFactory> factory) {
    using namespace PlexaSamples::Contacts;
    try {
        registerReflection();
        auto service = std::make_shared<ContactService>(factory);
        factory->getServiceRegistry()->add(std::string("class ") + ContactService::kServiceName,
                                           ContactService::kServiceId, service);
        PLEXA_LOG_INFO(logger(), kFile, "InjectContacts",
                       "Registered " << ContactService::kServiceName);
    } catch (const std::exception& error) {
        PLEXA_LOG_ERROR(logger(), kFile, "InjectContacts",
                        "Could not register the contact service: " << error.what());
    } catch (...) {
        PLEXA_LOG_ERROR(logger(), kFile, "InjectContacts",
                        "Could not register the contact service: unknown exception");
    }
}
