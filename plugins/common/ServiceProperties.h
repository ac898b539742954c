// The reflected properties every sample service shares.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "ObjectProperties.h"
#include "ReturnValues.h"
#include "reflection/Properties.h"

namespace PlexaSamples {

// Adds, in this order, "available" (fired by `availableNotifier`), "serviceName", "serviceId" and
// "serviceVersion" of a UnifiedService held weakly; each reads as VOID once the service is gone.
// Call while building the reflector, before it is shared.
template <typename Service>
void addServiceProperties(PlexaUnified::Properties& properties,
                          std::shared_ptr<PlexaUnified::PropertyNotifier> availableNotifier,
                          const std::weak_ptr<Service>& weak) {
    properties.addProperty(readOnlyProperty<Service>(
        "bool", "available", true, std::move(availableNotifier), weak,
        [](Service& s) { return typedValue<bool>("bool", s.isAvailable()); }));
    properties.addProperty(readOnlyProperty<Service>(
        "string", "serviceName", true, nullptr, weak,
        [](Service& s) { return typedValue<std::string>("string", s.getServiceName()); }));
    properties.addProperty(readOnlyProperty<Service>(
        "unsigned int", "serviceId", true, nullptr, weak,
        [](Service& s) { return typedValue<unsigned int>("unsigned int", s.getServiceId()); }));
    properties.addProperty(readOnlyProperty<Service>(
        "string", "serviceVersion", true, nullptr, weak,
        [](Service& s) { return typedValue<std::string>("string", s.getServiceVersion()); }));
}

}  // namespace PlexaSamples
