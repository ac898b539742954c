// The Presence plug-in's injection entry: registers the presence service, the simulation
// feature set and the reflection of their types.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PresenceLogger.h"
#include "PresenceReflectors.h"
#include "PresenceService.h"
#include "PresenceSimulation.h"
#include "PresenceStatus.h"
#include "foundation/Export.h"
#include "foundation/Logging.h"
#include "framework/ServiceEvent.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedFactory.h"
#include "reflection/ActualParameter.h"
#include "reflection/ActualParameterFactory.h"
#include "reflection/ReflectorFactory.h"

namespace PlexaSamples::Presence {

namespace {

constexpr const char* kFile = "plugins/Presence/PresencePlugin";

using PlexaUnified::ActualParameterFactory;
using PlexaUnified::FormalParameter;
using PlexaUnified::ReflectorFactory;

void registerReflection() {
    ReflectorFactory::AddReflectorFactoryMethod(
        "PresenceService", [](std::shared_ptr<PlexaUnified::UnifiedBusinessObject> object) {
            auto service = std::dynamic_pointer_cast<PresenceService>(object);
            return service ? std::make_shared<PresenceServiceReflector>(service) : nullptr;
        });
    ReflectorFactory::AddReflectorFactoryMethod(
        "ServiceEvent", [](std::shared_ptr<PlexaUnified::UnifiedBusinessObject> object) {
            auto event = std::dynamic_pointer_cast<PlexaUnified::ServiceEvent>(object);
            return event ? std::make_shared<ServiceEventReflector>(event) : nullptr;
        });
    ReflectorFactory::AddReflectorFactoryMethodForEnum(
        "PresenceStatus", [](std::string value) -> std::shared_ptr<PlexaUnified::Reflector> {
            return std::make_shared<PresenceStatusReflector>(value);
        });

    // A parameter for any text: the reflectors refuse the texts that name no status.
    ActualParameterFactory::AddActualParameterFactoryMethodForEnum(
        "PresenceStatus", [](std::string value) -> std::shared_ptr<FormalParameter> {
            return std::make_shared<PlexaUnified::ActualParameter<RequestedStatus>>(
                "PresenceStatus", "status", RequestedStatus{value, parseStatus(value)});
        });
    // "list(PresenceStatus)": status names separated by ";".
    ActualParameterFactory::AddActualParameterFactoryMethodForListOfEnum(
        "PresenceStatus", [](std::string value) -> std::shared_ptr<FormalParameter> {
            auto list = std::make_shared<std::vector<RequestedStatus>>();
            std::stringstream pieces(value);
            std::string piece;
            while (std::getline(pieces, piece, ';'))
                list->push_back(RequestedStatus{piece, parseStatus(piece)});
            return std::make_shared<
                PlexaUnified::ActualParameter<std::shared_ptr<std::vector<RequestedStatus>>>>(
                "list(PresenceStatus)", "statuses", list);
        });
}

}  // namespace

}  // namespace PlexaSamples::Presence

// Registers the PresenceService (name "PresenceService", id 14), the PresenceSimulation feature
// set (id 41) and the reflection of their types. Runs on the dispatcher thread, once per load of
// the library and again after a factory reset.
extern "C" PLEXA_EXPORT void InjectPresence(std::shared_ptr<PlexaUnified::UnifiedFactory> factory) {
    using namespace PlexaSamples::Presence;
    try {
        registerReflection();
        auto service = std::make_shared<PresenceService>(factory);
        factory->getServiceRegistry()->add(std::string("class ") + PresenceService::kServiceName,
                                           PresenceService::kServiceId, service);
        auto simulation = std::make_shared<PresenceSimulation>(factory, service);
        factory->getFeatureSetRegistry()->add(
            std::string("class ") + PresenceSimulation::kFeatureSetName,
            PresenceSimulation::kFeatureSetId, simulation);
        PLEXA_LOG_INFO(logger(), kFile, "InjectPresence",
                       "Registered " << PresenceService::kServiceName << " and "
                                     << PresenceSimulation::kFeatureSetName);
    } catch (const std::exception& error) {
        PLEXA_LOG_ERROR(logger(), kFile, "InjectPresence",
                        "Could not register the presence service: " << error.what());
    } catch (...) {
        PLEXA_LOG_ERROR(logger(), kFile, "InjectPresence",
                        "Could not register the presence service: unknown exception");
    }
}
