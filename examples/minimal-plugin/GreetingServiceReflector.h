// GreetingServiceReflector: what a host may call on a GreetingService.
#pragma once

#include <memory>

#include "reflection/Reflector.h"

namespace Greeter {

class GreetingService;

// The method `greet(string name)` answering a string, and the settable string property
// `greeting`. Filled in the constructor; read-only afterwards.
class GreetingServiceReflector : public PlexaUnified::Reflector {
public:
    explicit GreetingServiceReflector(std::shared_ptr<GreetingService> service);

    // The service as an "object" parameter.
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override;

private:
    std::shared_ptr<GreetingService> service_;
};

}  // namespace Greeter
