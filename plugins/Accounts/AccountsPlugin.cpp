// The Accounts plug-in's injection entry: registers the sample providers (authenticators) and the
// account service with its reflection.
#include <iterator>
#include <memory>
#include <string>

#include "AccountService.h"
#include "SampleAuthenticator.h"
#include "foundation/SecureString.h"
#include "framework/PluginEntry.h"
#include "framework/UnifiedFactory.h"
#include "reflection/ReflectionBuilder.h"

namespace PlexaSamples::Accounts {

namespace {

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

using plexa::SecureString;
using S = AccountService;

// createAccount and signIn also take the provider by name.
bool createAccountNamed(S& s, const std::string& provider, const std::string& account,
                        const SecureString& password) {
    return s.createAccount(s.findAuthenticatorId(provider), account, password);
}
bool signInNamed(S& s, const std::string& provider, const std::string& account,
                 const SecureString& password) {
    return s.signIn(s.findAuthenticatorId(provider), account, password);
}

void reflectAccountService() {
    const std::vector<std::string> byId{"authenticatorId", "account", "password"};
    const std::vector<std::string> byName{"provider", "account", "password"};
    PlexaUnified::reflect<S>(S::kServiceName)
        .serviceProperties()
        .property("signedIn", &S::isSignedIn, "signIn")
        .property("account", &S::getAccount, "signIn")
        .property("authenticatorId", &S::getAuthenticatorId, "signIn")
        .property("provider", &S::getProvider, "signIn")
        .property("token", &S::getToken, "signIn")
        .property("tokenValid", &S::isTokenValid, "signIn")
        .property("refusedSignIns", &S::getRefusedSignIns, "refused")
        .property("tokenLifetimeHours", &S::getTokenLifetimeHours, &S::setTokenLifetimeHours,
                  "tokenLifetime", [](float hours) { return hours > 0.0f; })
        .method("createAccount", &S::createAccount, byId)
        .method("createAccount", &createAccountNamed, byName)
        .method("signIn", &S::signIn, byId)
        .method("signIn", &signInNamed, byName)
        .method("signOut", &S::signOut)
        .method("findAuthenticatorId", &S::findAuthenticatorId, {"provider"});
}

}  // namespace

}  // namespace PlexaSamples::Accounts

// Registers the authenticators 1201 (Raven), 1877 (Finch) and 1001 (KITE), named as the factory's
// provider table names them, and the AccountService (name "AccountService", id 16) with its
// reflection.
PLEXA_PLUGIN_ENTRY(Accounts, factory) {
    using namespace PlexaSamples::Accounts;
    reflectAccountService();
    for (const auto& provider : kProviders) {
        std::string name = factory->getDefaultAuthenticatorName(provider.id);
        factory->setAuthenticator(provider.id, name, provider.displayName,
                                  std::make_shared<SampleAuthenticator>(provider.id, name));
    }
    PlexaUnified::registerService(factory, std::make_shared<AccountService>(factory));
}
