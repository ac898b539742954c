// AccountServiceObserver: the callbacks the account service makes to its observers.
#pragma once

#include <string>

#include "framework/UnifiedServiceObserver.h"

namespace PlexaSamples::Accounts {

// Observer of the AccountService. Callbacks run on the dispatcher thread after the change, with
// no lock of the service held.
//
// Thread-affine: called on the dispatcher thread.
class AccountServiceObserver : public virtual PlexaUnified::UnifiedServiceObserver {
public:
    // Signed in, signed out, or signed in as another account (account, provider, token changed).
    virtual void OnSignInChanged() = 0;
    // A sign-in was refused (the count of refusals changed).
    virtual void OnSignInRefused() = 0;
    virtual void OnTokenLifetimeChanged() = 0;

    // "AccountServiceObserver".
    std::string getInterfaceName() override { return "AccountServiceObserver"; }
};

}  // namespace PlexaSamples::Accounts
