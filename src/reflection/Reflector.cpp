// The run-time description of what can be called on one object.
#include "reflection/Reflector.h"

#include "reflection/Methods.h"
#include "reflection/Properties.h"

namespace PlexaUnified {

Reflector::Reflector()
    : methods_(std::make_shared<PlexaUnified::Methods>()),
      properties_(std::make_shared<PlexaUnified::Properties>()) {}

Reflector::~Reflector() = default;

std::shared_ptr<PlexaUnified::Methods> Reflector::Methods() const {
    return methods_;
}

std::shared_ptr<PlexaUnified::Properties> Reflector::Properties() const {
    return properties_;
}

std::string Reflector::getBaseName() const {
    return "Reflector";
}

}  // namespace PlexaUnified
