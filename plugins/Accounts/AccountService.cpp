// AccountService: sign-in through the factory's authenticators and the session token.
#include "AccountService.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <utility>

#include "AccountsLogger.h"
#include "SampleAuthenticator.h"
#include "foundation/Base64.h"
#include "foundation/Base64urlEncoding.h"
#include "foundation/Logging.h"
#include "foundation/SteadyClock.h"
#include "framework/Authenticator.h"
#include "framework/UnifiedFactory.h"

namespace PlexaSamples::Accounts {

namespace {

constexpr const char* kFile = "plugins/Accounts/AccountService";
constexpr int kTokenBytes = 32;

// A new random session token, or an empty SecureString when no random bytes could be had. The
// intermediate clear copies are wiped.
plexa::SecureString newToken() {
    std::string bytes(kTokenBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), kTokenBytes) != 1)
        return plexa::SecureString();
    std::string text = plexa::base64Encode(bytes, plexa::Base64urlEncoding::instance());
    plexa::SecureString token(text);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    OPENSSL_cleanse(text.data(), text.size());
    return token;
}

}  // namespace

AccountService::AccountService(std::shared_ptr<PlexaUnified::UnifiedFactory> factory)
    : ServiceBase(std::move(factory), {kServiceName, kServiceId}) {}

bool AccountService::isSignedIn() const {
    std::lock_guard<std::mutex> lock(lock_);
    return signedIn_;
}

std::string AccountService::getAccount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return account_;
}

unsigned int AccountService::getAuthenticatorId() const {
    std::lock_guard<std::mutex> lock(lock_);
    return authenticatorId_;
}

std::string AccountService::getProvider() const {
    std::lock_guard<std::mutex> lock(lock_);
    return provider_;
}

plexa::SecureString AccountService::getToken() const {
    std::lock_guard<std::mutex> lock(lock_);
    return token_;
}

float AccountService::getTokenLifetimeHours() const {
    std::lock_guard<std::mutex> lock(lock_);
    return tokenLifetimeHours_;
}

bool AccountService::isTokenValid() const {
    std::lock_guard<std::mutex> lock(lock_);
    return signedIn_ && plexa::SteadyClock::now() < tokenExpiry_;
}

int AccountService::getRefusedSignIns() const {
    std::lock_guard<std::mutex> lock(lock_);
    return refusedSignIns_;
}

unsigned int AccountService::findAuthenticatorId(const std::string& provider) const {
    unsigned int id = getFactory()->getDefaultAuthenticatorId(provider);
    if (id != 0 && getFactory()->getAuthenticator(id))
        return id;
    return getFactory()->getAuthenticatorId(provider);
}

bool AccountService::createAccount(unsigned int authenticatorId, const std::string& account,
                                   const plexa::SecureString& password) {
    EnsureUpdateAccess(true);
    auto provider = std::dynamic_pointer_cast<SampleAuthenticator>(
        getFactory()->getAuthenticator(authenticatorId));
    if (!provider)
        return false;
    bool created = provider->registerAccount(account, password);
    PLEXA_LOG_INFO(logger(), kFile, "PlexaSamples::Accounts::AccountService::createAccount",
                   (created ? "Created account " : "Refused to create account ")
                       << account << " with provider " << provider->getName());
    return created;
}

bool AccountService::signIn(unsigned int authenticatorId, const std::string& account,
                            const plexa::SecureString& password) {
    EnsureUpdateAccess(true);
    auto provider = getFactory()->getAuthenticator(authenticatorId);
    if (!provider || !provider->signIn(account, password)) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            ++refusedSignIns_;
        }
        PLEXA_LOG_WARNING(
            logger(), kFile, "PlexaSamples::Accounts::AccountService::signIn",
            "Sign-in of account " << account << " with provider " << authenticatorId << " refused");
        notify("refused");
        return false;
    }
    unsigned int previousId = 0;
    std::string previousAccount;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (signedIn_ && (authenticatorId_ != authenticatorId || account_ != account)) {
            previousId = authenticatorId_;
            previousAccount = account_;
        }
    }
    if (previousId != 0)
        if (auto previous = getFactory()->getAuthenticator(previousId))
            previous->signOut(previousAccount);
    std::string providerName = getFactory()->getAuthenticatorName(authenticatorId);
    plexa::SecureString token = newToken();
    {
        std::lock_guard<std::mutex> lock(lock_);
        signedIn_ = true;
        account_ = account;
        authenticatorId_ = authenticatorId;
        provider_ = providerName;
        token_ = token;
        tokenExpiry_ = plexa::SteadyClock::now() +
                       static_cast<std::int64_t>(tokenLifetimeHours_ * 3600.0 * 1e9);
    }
    PLEXA_LOG_INFO(logger(), kFile, "PlexaSamples::Accounts::AccountService::signIn",
                   "Signed in account " << account << " with provider " << providerName);
    notify("signIn");
    return true;
}

void AccountService::signOut() {
    EnsureUpdateAccess(true);
    std::string account;
    unsigned int authenticatorId;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!signedIn_)
            return;
        account = account_;
        authenticatorId = authenticatorId_;
        signedIn_ = false;
        account_.clear();
        authenticatorId_ = 0;
        provider_.clear();
        token_ = plexa::SecureString();
        tokenExpiry_ = 0;
    }
    if (auto provider = getFactory()->getAuthenticator(authenticatorId))
        provider->signOut(account);
    notify("signIn");
}

bool AccountService::setTokenLifetimeHours(float hours) {
    EnsureUpdateAccess(true);
    if (!(hours > 0.0f))
        return false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (tokenLifetimeHours_ == hours)
            return true;
        tokenLifetimeHours_ = hours;
    }
    notify("tokenLifetime");
    return true;
}

}  // namespace PlexaSamples::Accounts
