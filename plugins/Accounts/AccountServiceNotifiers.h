// AccountServiceNotifiers: the property notifiers of the account service.
#pragma once

#include <memory>

#include "AccountServiceObserver.h"
#include "framework/PropertyNotifierImpl.h"
#include "framework/UnifiedBusinessObjectNotifiersImpl.h"
#include "framework/UnifiedServiceNotifiers.h"

namespace PlexaSamples::Accounts {

// The notifier set of the AccountService, registered as an observer of its own service.
// Notifiers are made on first request; dispatcher thread only.
class AccountServiceNotifiers : public PlexaUnified::UnifiedServiceNotifiers,
                                public PlexaUnified::UnifiedBusinessObjectNotifiersImpl,
                                public AccountServiceObserver {
public:
    using Notifier = std::shared_ptr<PlexaUnified::PropertyNotifier>;

    Notifier getAvailableNotifier() override { return createIfMissing(available_); }
    Notifier getSignInNotifier() { return createIfMissing(signIn_); }
    Notifier getRefusedNotifier() { return createIfMissing(refused_); }
    Notifier getTokenLifetimeNotifier() { return createIfMissing(lifetime_); }

    void OnAvailableChanged() override { fireIfCreated(available_); }
    void OnSignInChanged() override { fireIfCreated(signIn_); }
    void OnSignInRefused() override { fireIfCreated(refused_); }
    void OnTokenLifetimeChanged() override { fireIfCreated(lifetime_); }

private:
    std::shared_ptr<PlexaUnified::PropertyNotifierImpl> available_, signIn_, refused_, lifetime_;
};

}  // namespace PlexaSamples::Accounts
