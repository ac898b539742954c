// AccountService: signs the client in to one account of a provider and holds its session token.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/SecureString.h"
#include "framework/ServiceBase.h"

namespace PlexaUnified {
class UnifiedFactory;
}

namespace PlexaSamples::Accounts {

// The signed-in account: which provider (an authenticator of the factory, by id or name), which
// account, and the session token issued at sign-in, a random text kept as a SecureString and
// valid for the token lifetime. Passwords and tokens travel only as SecureStrings and are never
// logged. Reflected under the interface name "AccountService"; registered as the service
// "AccountService" with the id 16.
//
// Every change checks update access first (throws DispatcherAccessException off the dispatcher
// thread) and then fires its notifier with no lock held: "signIn" for a sign-in or sign-out,
// "refused" for a refused sign-in, "tokenLifetime". Reads may come from any thread.
//
// Thread-affine once committed: changes on the dispatcher thread only.
class AccountService : public PlexaUnified::ServiceBase {
public:
    static constexpr unsigned int kServiceId = 16;
    static constexpr const char* kServiceName = "AccountService";

    // Dispatcher thread (a committed object). "AccountService", 16, "1.0"; always available.
    explicit AccountService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory);

    bool isSignedIn() const;
    std::string getAccount() const;
    unsigned int getAuthenticatorId() const;
    // The provider's name as the factory knows it; empty while signed out.
    std::string getProvider() const;
    // The session token; empty while signed out.
    plexa::SecureString getToken() const;
    float getTokenLifetimeHours() const;
    // True while signed in and the token's lifetime has not passed (steady clock).
    bool isTokenValid() const;
    int getRefusedSignIns() const;

    // The id of the provider named `provider` (ignoring case; a decimal id text also works);
    // 0 when the factory knows none.
    unsigned int findAuthenticatorId(const std::string& provider) const;

    // Changes; dispatcher thread.
    //
    // Registers an account with a provider of this plug-in; false for an unknown provider, an
    // account that exists or a password that is too short.
    bool createAccount(unsigned int authenticatorId, const std::string& account,
                       const plexa::SecureString& password);
    // Signs in to `account` at the provider with `password`; on success the previous account
    // is signed out and a new token issued. False (and the refusal counted) when the provider
    // is unknown or refuses; a refused sign-in leaves the current session as it was.
    bool signIn(unsigned int authenticatorId, const std::string& account,
                const plexa::SecureString& password);
    // Signs the current account out and drops the token; nothing when signed out.
    void signOut();
    // False (nothing changes) unless `hours` is above 0.
    bool setTokenLifetimeHours(float hours);

private:
    mutable std::mutex lock_;
    bool signedIn_ = false;
    std::string account_;
    unsigned int authenticatorId_ = 0;
    std::string provider_;
    plexa::SecureString token_;
    std::int64_t tokenExpiry_ = 0;
    float tokenLifetimeHours_ = 8.0f;
    int refusedSignIns_ = 0;
};

}  // namespace PlexaSamples::Accounts
