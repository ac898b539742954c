// SampleAuthenticator: an account provider of the sample plug-ins with a local credential store.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "framework/Authenticator.h"

namespace plexa {
class SecureString;
}

namespace PlexaSamples::Accounts {

// A provider the sample client signs accounts in to. Accounts are registered with a password
// first (registerAccount); the provider keeps only a random salt and a PBKDF2-HMAC-SHA256 hash
// of each password, never the password itself, and compares hashes in constant time. Clear
// texts are read out of the SecureString only into wiped buffers and never logged.
//
// Thread-safe.
class SampleAuthenticator : public PlexaUnified::Authenticator {
public:
    // Passwords shorter than this are refused by registerAccount.
    static constexpr unsigned int kMinimumPasswordLength = 8;

    SampleAuthenticator(unsigned int id, std::string name);

    unsigned int getId() const { return id_; }
    const std::string& getName() const { return name_; }

    // Registers `account` with `password`; false when the account exists already, the account
    // name is empty or the password is shorter than kMinimumPasswordLength.
    bool registerAccount(const std::string& account, const plexa::SecureString& password);

    // Authenticator: true when the account is registered and the credential is its password.
    bool signIn(const std::string& account, const plexa::SecureString& credential) override;
    void signOut(const std::string& account) override;
    bool isSignedIn(const std::string& account) override;

private:
    struct Credential {
        std::string salt;
        std::string hash;
    };

    const unsigned int id_;
    const std::string name_;
    std::mutex lock_;
    std::map<std::string, Credential> credentials_;
    std::set<std::string> signedIn_;
};

}  // namespace PlexaSamples::Accounts
