// SampleAuthenticator: salted password hashes and sign-in checks.
#include "SampleAuthenticator.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>
#include <utility>

#include "foundation/SecureString.h"
#include "foundation/SecureStringBuffer.h"

namespace PlexaSamples::Accounts {

namespace {

// Keeps accounts as salted password hashes and tracks which of them are signed in. Registration
// draws a fresh salt and stores it with the hash; sign-in hashes the offered credential with the
// stored salt and compares the results. One mutex guards both the credentials and the signed-in
// set, and the slow hashing runs outside it. Changing any of these three values makes the hashes
// already held by a live object useless.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kIterations = 20000;

// The PBKDF2 hash of the secret's clear text with `salt`, or nothing when hashing fails. The
// clear text lives only in a buffer that wipes itself.
std::optional<std::string> hashOf(const plexa::SecureString& secret, const std::string& salt,
                                  unsigned int* length = nullptr) {
    plexa::SecureStringBuffer clear;
    secret.getClearText(clear);
    // Written before hashing, so the caller has the length even when no hash results.
    if (length != nullptr)
        *length = clear.length();
    std::string hash(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(clear.c_str(), static_cast<int>(clear.length()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), kIterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(hash.data())) != 1)
        return std::nullopt;
    return hash;
}

}  // namespace

SampleAuthenticator::SampleAuthenticator(unsigned int id, std::string name)
    : id_(id), name_(std::move(name)) {}

bool SampleAuthenticator::registerAccount(const std::string& account,
                                          const plexa::SecureString& password) {
    if (account.empty())
        return false;
    std::string salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return false;
    unsigned int length = 0;
    auto hash = hashOf(password, salt, &length);
    // The length is known only once the clear text has been read, so a short password is refused
    // after hashing.
    if (!hash || length < kMinimumPasswordLength)
        return false;
    std::lock_guard<std::mutex> lock(lock_);
    // emplace leaves an existing entry untouched and reports false, so registering an account
    // twice cannot replace its password.
    return credentials_.emplace(account, Credential{std::move(salt), std::move(*hash)}).second;
}

bool SampleAuthenticator::signIn(const std::string& account,
                                 const plexa::SecureString& credential) {
    Credential stored;
    {
        std::lock_guard<std::mutex> lock(lock_);
        auto it = credentials_.find(account);
        if (it == credentials_.end())
            return false;
        // Copied so that the lock can be released before the 20000 iterations; other accounts are
        // not held up meanwhile.
        stored = it->second;
    }
    auto hash = hashOf(credential, stored.salt);
    // An empty hash must be ruled out before it is dereferenced; a failed hash counts as a
    // refusal.
    bool accepted = hash && CRYPTO_memcmp(hash->data(), stored.hash.data(), kHashBytes) == 0;
    std::lock_guard<std::mutex> lock(lock_);
    // A refused attempt leaves an earlier sign-in of the same account in place.
    if (accepted)
        signedIn_.insert(account);
    return accepted;
}

void SampleAuthenticator::signOut(const std::string& account) {
    std::lock_guard<std::mutex> lock(lock_);
    signedIn_.erase(account);
}

bool SampleAuthenticator::isSignedIn(const std::string& account) {
    std::lock_guard<std::mutex> lock(lock_);
    return signedIn_.count(account) != 0;
}

}  // namespace PlexaSamples::Accounts
