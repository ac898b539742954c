// GreetingService: the one service of the Greeter plug-in.
#include "GreetingService.h"

#include <utility>

namespace Greeter {

// Holds one greeting text, builds greetings from it and reports its own name, id and version. A
// change passes a thread check and an equality test before it is stored and announced.
GreetingService::GreetingService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
    : UnifiedBusinessObjectImpl(std::move(factory), kServiceName) {}

std::string GreetingService::getInterfaceName() {
    return kServiceName;
}

std::string GreetingService::getServiceName() {
    return kServiceName;
}

unsigned int GreetingService::getServiceId() {
    return kServiceId;
}

std::string GreetingService::getServiceVersion() {
    return "1.0";
}

bool GreetingService::isAvailable() {
    return true;
}

std::string GreetingService::greet(const std::string& name) const {
    return greeting_ + ", " + name + "!";
}

std::string GreetingService::getGreeting() const {
    return greeting_;
}

void GreetingService::setGreeting(const std::string& greeting) {
    EnsureUpdateAccess(true);  // throws off the dispatcher thread, before anything changes
    // Setting the text it already has ends here, so listeners hear only of real changes.
    if (greeting == greeting_)
        return;
    greeting_ = greeting;
    // Fired after the assignment, so a listener that calls getGreeting() reads the new text.
    fireOnInfoChanged();
}

void GreetingService::createNotifiers() {}

}  // namespace Greeter
