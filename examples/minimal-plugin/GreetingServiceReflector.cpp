// GreetingServiceReflector: the method and property tables of a GreetingService.
#include "GreetingServiceReflector.h"

#include <string>
#include <utility>

#include "GreetingService.h"
#include "reflection/ActualParameter.h"
#include "reflection/Method.h"
#include "reflection/Methods.h"
#include "reflection/NonListProperty.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Properties.h"
#include "reflection/TypedReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace Greeter {

namespace {

using PlexaUnified::ParametersCollection;
using PlexaUnified::ReturnValue;

// The single std::string a call was given, or null when it was given anything else.
const PlexaUnified::ActualParameter<std::string>* singleString(
    const std::shared_ptr<ParametersCollection>& parameters) {
    // The order matters: the size is read only once the pointer is known to be set, and at(0) is
    // reached only with exactly one parameter.
    if (!parameters || parameters->size() != 1)
        return nullptr;
    // A parameter of another type, such as an int, makes the cast yield null. The pointer is
    // borrowed, so it is good only while the collection keeps that parameter.
    return dynamic_cast<const PlexaUnified::ActualParameter<std::string>*>(parameters->at(0).get());
}

std::shared_ptr<ReturnValue> stringValue(std::string text) {
    return std::make_shared<PlexaUnified::TypedReturnValue<std::string>>("string", std::move(text));
}

// greet(string name) -> string
class GreetMethod : public PlexaUnified::Method {
public:
    explicit GreetMethod(std::shared_ptr<GreetingService> service)
        : Method("string", "string name", "greet"), service_(std::move(service)) {}

    bool acceptsParameters(std::shared_ptr<ParametersCollection> parameters) override {
        return singleString(parameters) != nullptr;
    }

    std::shared_ptr<ReturnValue> invoke(std::shared_ptr<ParametersCollection> parameters) override {
        // The cast result is used without a null test, so call this only with parameters that
        // acceptsParameters() has accepted. With the greeting "Hello" and the name "Ada" it
        // returns "Hello, Ada!".
        return stringValue(service_->greet(singleString(parameters)->getParameterValue()));
    }

private:
    std::shared_ptr<GreetingService> service_;
};

// greeting: a string, set with one string parameter (on the dispatcher thread).
class GreetingProperty : public PlexaUnified::NonListProperty {
public:
    explicit GreetingProperty(std::shared_ptr<GreetingService> service)
        : NonListProperty("string", "greeting", false, true, nullptr),
          service_(std::move(service)) {}

    std::shared_ptr<ReturnValue> getValue() override {
        return stringValue(service_->getGreeting());
    }

    bool acceptsSetParameters(std::shared_ptr<ParametersCollection> parameters) override {
        return singleString(parameters) != nullptr;
    }

    std::shared_ptr<ReturnValue> setValue(
        std::shared_ptr<ParametersCollection> parameters) override {
        const auto* text = singleString(parameters);
        // Unsuitable parameters leave the greeting unchanged and answer a void value instead of a
        // string.
        if (!text)
            return std::make_shared<PlexaUnified::VoidReturnValue>();
        // An exception from setGreeting, as when called off the dispatcher thread, passes straight
        // to the caller.
        service_->setGreeting(text->getParameterValue());
        // Reads the greeting back from the service, so the caller gets the stored text even when
        // it was already equal.
        return getValue();
    }

private:
    // Shared ownership keeps the service alive for as long as someone holds this property, even
    // after the reflector is gone.
    std::shared_ptr<GreetingService> service_;
};

}  // namespace

GreetingServiceReflector::GreetingServiceReflector(std::shared_ptr<GreetingService> service)
    : service_(std::move(service)) {
    // Uses the member, not the constructor argument, which is null after the move. The method and
    // the property share this one service, so a greeting set through the property shows up in the
    // next greet call.
    Methods()->addMethod(std::make_shared<GreetMethod>(service_));
    Properties()->addProperty(std::make_shared<GreetingProperty>(service_));
}

// Each call wraps the same service in a new parameter object, which shares ownership rather than
// copying the service.
std::shared_ptr<PlexaUnified::FormalParameter> GreetingServiceReflector::toFormalParameter() {
    return std::make_shared<PlexaUnified::ActualParameter<std::shared_ptr<GreetingService>>>(
        GreetingService::kServiceName, "service", service_);
}

}  // namespace Greeter
