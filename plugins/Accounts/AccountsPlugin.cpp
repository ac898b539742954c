// The Accounts plug-in's injection entry: registers the sample providers (authenticators) and the
// account service.
#include <iterator>
#include <memory>
#include <string>

#include "AccountService.h"
#include "AccountServiceReflector.h"
#include "AccountsLogger.h"
#include "SampleAuthenticator.h"
#include "foundation/Export.h"
#include "foundation/Logging.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedFactory.h"
#include "reflection/ReflectorFactory.h"

namespace PlexaSamples::Accounts {

namespace {

constexpr const char* kFile = "plugins/Accounts/AccountsPlugin";

// The providers of the built-in provider table this plug-in offers, with their display names.
struct Provider {
    unsigned int id;
    const char* displayName;
};
constexpr Provider kProviders[] = {
    {1201, "Raven Messenger"},
    {1877, "Finch Mail"},
    {1001, "Kite Directory"},
};

}  // namespace

}  // namespace PlexaSamples::Accounts

// Registers the authenticators 1201 (Raven), 1877 (Finch) and 1001 (KITE), named as the factory's
// provider table names them, and the AccountService (name "AccountService", id 16) with its
// reflector. Runs on the dispatcher thread, once per load of the library and again after a
// factory reset.
extern "C" PLEXA_EXPORT void InjectAccounts(std::shared_ptr<PlexaUnified::UnifiedFactory> factory) {
    using namespace PlexaSamples::Accounts;
    try {
        PlexaUnified::ReflectorFactory::AddReflectorFactoryMethod(
            "AccountService", [](std::shared_ptr<PlexaUnified::UnifiedBusinessObject> object) {
                auto service = std::dynamic_pointer_cast<AccountService>(object);
                return service ? std::make_shared<AccountServiceReflector>(service) : nullptr;
            });
        for (const auto& provider : kProviders) {
            std::string name = factory->getDefaultAuthenticatorName(provider.id);
            factory->setAuthenticator(provider.id, name, provider.displayName,
                                      std::make_shared<SampleAuthenticator>(provider.id, name));
        }
        auto service = std::make_shared<AccountService>(factory);
        factory->getServiceRegistry()->add(std::string("class ") + AccountService::kServiceName,
                                           AccountService::kServiceId, service);
        PLEXA_LOG_INFO(logger(), kFile, "InjectAccounts",
                       "Registered " << AccountService::kServiceName << " and "
                                     << std::size(kProviders) << " authenticators");
    } catch (const std::exception& error) {
        PLEXA_LOG_ERROR(logger(), kFile, "InjectAccounts",
                        "Could not register the account service: " << error.what());
    } catch (...) {
        PLEXA_LOG_ERROR(logger(), kFile, "InjectAccounts",
                        "Could not register the account service: unknown exception");
    }
}
