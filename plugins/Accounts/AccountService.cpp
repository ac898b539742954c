// AccountService: sign-in through the factory's authenticators and the session token.
#include "AccountService.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <utility>

#include "AccountServiceNotifiers.h"
#include "AccountServiceObserver.h"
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
    : UnifiedBusinessObjectImpl(factory, kServiceName), factory_(std::move(factory)) {}

AccountService::~AccountService() = default;

std::string AccountService::getServiceName() {
    return kServiceName;
}

unsigned int AccountService::getServiceId() {
    return kServiceId;
}

std::string AccountService::getServiceVersion() {
    return "1.0";
}

bool AccountService::isAvailable() {
    return true;
}

std::string AccountService::getInterfaceName() {
    return "AccountService";
}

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
    unsigned int id = factory_->getDefaultAuthenticatorId(provider);
    if (id != 0 && factory_->getAuthenticator(id))
        return id;
    return factory_->getAuthenticatorId(provider);
}

bool AccountService::createAccount(unsigned int authenticatorId, const std::string& account,
                                   const plexa::SecureString& password) {
    EnsureUpdateAccess(true);
    auto provider =
        std::dynamic_pointer_cast<SampleAuthenticator>(factory_->getAuthenticator(authenticatorId));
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
    auto provider = factory_->getAuthenticator(authenticatorId);
    if (!provider || !provider->signIn(account, password)) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            ++refusedSignIns_;
        }
        PLEXA_LOG_WARNING(
            logger(), kFile, "PlexaSamples::Accounts::AccountService::signIn",
            "Sign-in of account " << account << " with provider " << authenticatorId << " refused");
        notifyObservers(&AccountServiceObserver::OnSignInRefused);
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
        if (auto previous = factory_->getAuthenticator(previousId))
            previous->signOut(previousAccount);
    std::string providerName = factory_->getAuthenticatorName(authenticatorId);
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
    notifyObservers(&AccountServiceObserver::OnSignInChanged);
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
    if (auto provider = factory_->getAuthenticator(authenticatorId))
        provider->signOut(account);
    notifyObservers(&AccountServiceObserver::OnSignInChanged);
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
    notifyObservers(&AccountServiceObserver::OnTokenLifetimeChanged);
    return true;
}

std::shared_ptr<AccountServiceNotifiers> AccountService::getAccountServiceNotifiers() {
    return std::dynamic_pointer_cast<AccountServiceNotifiers>(getUnifiedBusinessObjectNotifiers());
}

void AccountService::createNotifiers() {
    if (notifiers)
        return;
    auto set = std::make_shared<AccountServiceNotifiers>();
    notifiers = set;
    addObserver(set);
}

}  // namespace PlexaSamples::Accounts
