/// @file
/// Authenticator: an account provider the client signs in to.
#pragma once

#include <string>

#include "foundation/Export.h"

namespace plexa {
class SecureString;
}

namespace PlexaUnified {

/// An account provider (a chat network, a directory, a telephony account) that the client signs
/// accounts in to. A plug-in registers its authenticators with UnifiedFactory::setAuthenticator
/// under the id its manifest lists, optionally with a name and a display name; the framework
/// stores and hands them out (getAuthenticator) but calls none of the operations below: they are
/// the contract between the plug-in and the client.
///
/// Thread-safety is the implementation's: the operations may be called from any thread, and an
/// authenticator that changes service state does so on the dispatcher thread (for instance by
/// queueing the work on the services dispatcher).
class PLEXA_EXPORT Authenticator {
public:
    Authenticator();
    /// Copyable.
    ///@{
    Authenticator(const Authenticator& other);
    Authenticator& operator=(const Authenticator& other);
    virtual ~Authenticator();
    ///@}

    /// Signs `account` in with the provider, using `credential` (a password or token kept
    /// encrypted in memory; an implementation never logs it nor stores it in clear). Returns true
    /// when the provider accepted the account, false when it refused it or could not be reached.
    virtual bool signIn(const std::string& account, const plexa::SecureString& credential) = 0;

    /// Signs `account` out; nothing happens if it is not signed in.
    virtual void signOut(const std::string& account) = 0;

    /// True while `account` is signed in with this provider.
    virtual bool isSignedIn(const std::string& account) = 0;
};

}  // namespace PlexaUnified
