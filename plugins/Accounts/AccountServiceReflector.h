// AccountServiceReflector: the reflection of the account service.
#pragma once

#include <memory>

#include "reflection/Reflector.h"

namespace PlexaSamples::Accounts {

class AccountService;

// AccountService: the properties `signedIn`, `account`, `authenticatorId`, `provider`, `token`
// (a plexa::SecureString), `tokenLifetimeHours` (float, settable above 0), `tokenValid`,
// `refusedSignIns`, `available`, `serviceName`, `serviceId`, `serviceVersion`; the methods
// createAccount and signIn (each with the provider as an unsigned int id or as a name, the
// account and the password as a plexa::SecureString), signOut and findAuthenticatorId(string).
class AccountServiceReflector : public PlexaUnified::Reflector {
public:
    explicit AccountServiceReflector(std::shared_ptr<AccountService> service);
    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override;

private:
    std::shared_ptr<AccountService> service_;
};

}  // namespace PlexaSamples::Accounts
