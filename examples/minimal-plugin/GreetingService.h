// GreetingService: the one service of the Greeter plug-in.
#pragma once

#include <memory>
#include <string>

#include "framework/UnifiedBusinessObjectImpl.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"

namespace Greeter {

// Greets people with a configurable greeting. Built and changed on the dispatcher thread:
// setGreeting throws DispatcherAccessException anywhere else. Reading is allowed on any thread
// that the host serialises with the dispatcher thread (the greeting is not locked).
class GreetingService : public PlexaUnified::UnifiedService,
                        public PlexaUnified::UnifiedBusinessObjectImpl {
public:
    static constexpr const char* kServiceName = "GreetingService";
    static constexpr unsigned int kServiceId = 500;

    // A committed service: call on the dispatcher thread (the injection entry runs there).
    explicit GreetingService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory);

    // The reflector factory is registered under this name.
    std::string getInterfaceName() override;

    std::string getServiceName() override;
    unsigned int getServiceId() override;
    std::string getServiceVersion() override;
    bool isAvailable() override;

    // "<greeting>, <name>!".
    std::string greet(const std::string& name) const;

    // The greeting greet() starts with; "Hello" at first.
    std::string getGreeting() const;
    // Changes the greeting and tells the observers. Dispatcher thread only.
    void setGreeting(const std::string& greeting);

protected:
    // This service offers no property notifiers.
    void createNotifiers() override;

private:
    std::string greeting_ = "Hello";
};

}  // namespace Greeter
