// GreetingService: the one service of the Greeter plug-in.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "framework/ServiceBase.h"

namespace Greeter {

// Greets people with a configurable greeting. Built and changed on the dispatcher thread:
// setGreeting throws DispatcherAccessException anywhere else. Read on any thread.
class GreetingService : public PlexaUnified::ServiceBase {
public:
    explicit GreetingService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
        : ServiceBase(std::move(factory), {"GreetingService", 500}) {}

    // "<greeting>, <name>!".
    std::string greet(const std::string& name) const { return getGreeting() + ", " + name + "!"; }

    // The greeting greet() starts with; "Hello" at first.
    std::string getGreeting() const { return greeting_.get(); }

    // Changes the greeting and fires the notifier "greeting" if it changed. Dispatcher thread only.
    void setGreeting(const std::string& greeting) { change(greeting_, greeting, "greeting"); }

private:
    PlexaUnified::Guarded<std::string> greeting_{"Hello"};
};

}  // namespace Greeter
