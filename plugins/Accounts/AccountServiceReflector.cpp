// AccountServiceReflector: the reflection of the account service.
#include "AccountServiceReflector.h"

#include <string>
#include <utility>

#include "../common/FunctionMethod.h"
#include "../common/ObjectProperties.h"
#include "../common/Parameters.h"
#include "../common/ReturnValues.h"
#include "../common/ServiceProperties.h"
#include "AccountService.h"
#include "AccountServiceNotifiers.h"
#include "foundation/SecureString.h"
#include "framework/UnifiedFactory.h"
#include "reflection/ActualParameter.h"
#include "reflection/Methods.h"
#include "reflection/Properties.h"

namespace PlexaSamples::Accounts {

namespace {

using plexa::SecureString;
using PlexaUnified::ReturnValue;
using Params = std::shared_ptr<PlexaUnified::ParametersCollection>;

}  // namespace

// Builds the table through which the account service is read, changed and called by name. Each
// property pairs a typed getter with the notifier that announces its changes; each method pairs a
// type test with a lambda that unpacks the parameters by position and wraps the result under its
// type name. The properties reach the service through a weak handle, while the method lambdas
// share ownership of it. Everything is registered in the constructor, so the service and its
// notifiers must exist by then.
AccountServiceReflector::AccountServiceReflector(std::shared_ptr<AccountService> service)
    : service_(std::move(service)) {
    // Copied into each method lambda, so a method object keeps the service alive for as long as it
    // lives itself.
    auto self = service_;
    std::weak_ptr<AccountService> weak = service_;
    auto notifiers = service_->getAccountServiceNotifiers();
    auto properties = Properties();
    auto methods = Methods();
    using S = AccountService;
    // One notifier serves the six properties that describe the current sign-in, because one
    // sign-in or sign-out can change them all. A subscriber to one of them is therefore also told
    // when only another has changed.
    auto signIn = notifiers->getSignInNotifier();

    properties->addProperty(readOnlyProperty<S>("bool", "signedIn", true, signIn, weak, [](S& s) {
        return typedValue<bool>("bool", s.isSignedIn());
    }));
    properties->addProperty(readOnlyProperty<S>("string", "account", true, signIn, weak, [](S& s) {
        return typedValue<std::string>("string", s.getAccount());
    }));
    properties->addProperty(readOnlyProperty<S>(
        "unsigned int", "authenticatorId", true, signIn, weak,
        [](S& s) { return typedValue<unsigned int>("unsigned int", s.getAuthenticatorId()); }));
    properties->addProperty(readOnlyProperty<S>("string", "provider", true, signIn, weak, [](S& s) {
        return typedValue<std::string>("string", s.getProvider());
    }));
    // The token keeps its SecureString type on the way out; returning it as a string value would
    // put its clear text in an ordinary string.
    properties->addProperty(readOnlyProperty<S>(
        "plexa::SecureString", "token", true, signIn, weak,
        [](S& s) { return typedValue<SecureString>("plexa::SecureString", s.getToken()); }));
    // The last lambda is the range rule: 0.5 is accepted, 0 and -1 are refused. A NaN is refused
    // too, since comparing it with 0 gives false.
    properties->addProperty(settableProperty<float, S>(
        "float", "tokenLifetimeHours", notifiers->getTokenLifetimeNotifier(), weak,
        [](S& s) { return typedValue<float>("float", s.getTokenLifetimeHours()); },
        [](S& s, const float& v) { s.setTokenLifetimeHours(v); },
        [](const float& v) { return v > 0.0f; }));
    properties->addProperty(readOnlyProperty<S>("bool", "tokenValid", true, signIn, weak, [](S& s) {
        return typedValue<bool>("bool", s.isTokenValid());
    }));
    // Refusals have a notifier of their own, as a refused attempt need not change who is signed
    // in.
    properties->addProperty(
        readOnlyProperty<S>("int", "refusedSignIns", true, notifiers->getRefusedNotifier(), weak,
                            [](S& s) { return typedValue<int>("int", s.getRefusedSignIns()); }));
    addServiceProperties(*properties, notifiers->getAvailableNotifier(), weak);

    // These descriptions are shared by createAccount and signIn. Their order must match both the
    // types given to acceptsTypes and the positions 0, 1 and 2 read in the lambdas, so change all
    // three together.
    const std::string byId =
        "unsigned int authenticatorId, string account, "
        "plexa::SecureString password";
    const std::string byName = "string provider, string account, plexa::SecureString password";
    methods->addMethod(std::make_shared<FunctionMethod>(
        "bool", byId, "createAccount", acceptsTypes<unsigned int, std::string, SecureString>,
        [self](const Params& p) {
            return typedValue<bool>(
                "bool", self->createAccount(valueAt<unsigned int>(p, 0), valueAt<std::string>(p, 1),
                                            valueAt<SecureString>(p, 2)));
        }));
    // Same method name as above; the type of the first parameter, string instead of unsigned int,
    // tells the two overloads apart.
    methods->addMethod(std::make_shared<FunctionMethod>(
        "bool", byName, "createAccount", acceptsTypes<std::string, std::string, SecureString>,
        [self](const Params& p) {
            // The name is first turned into an id, then the call takes the same path as the
            // overload by id. The id is not checked here, so what an unknown provider name leads
            // to is decided by the service.
            return typedValue<bool>(
                "bool",
                self->createAccount(self->findAuthenticatorId(valueAt<std::string>(p, 0)),
                                    valueAt<std::string>(p, 1), valueAt<SecureString>(p, 2)));
        }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "bool", byId, "signIn", acceptsTypes<unsigned int, std::string, SecureString>,
        [self](const Params& p) {
            return typedValue<bool>(
                "bool", self->signIn(valueAt<unsigned int>(p, 0), valueAt<std::string>(p, 1),
                                     valueAt<SecureString>(p, 2)));
        }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "bool", byName, "signIn", acceptsTypes<std::string, std::string, SecureString>,
        [self](const Params& p) {
            return typedValue<bool>(
                "bool", self->signIn(self->findAuthenticatorId(valueAt<std::string>(p, 0)),
                                     valueAt<std::string>(p, 1), valueAt<SecureString>(p, 2)));
        }));
    methods->addMethod(std::make_shared<FunctionMethod>("VOID", "", "signOut", acceptsTypes<>,
                                                        [self](const Params&) {
                                                            // signOut yields nothing, but a method body has to
                                                            // return a value, hence the explicit void value.
                                                            self->signOut();
                                                            return voidValue();
                                                        }));
    methods->addMethod(std::make_shared<FunctionMethod>(
        "unsigned int", "string provider", "findAuthenticatorId", acceptsTypes<std::string>,
        [self](const Params& p) {
            return typedValue<unsigned int>("unsigned int",
                                            self->findAuthenticatorId(valueAt<std::string>(p, 0)));
        }));
}

// Wraps the service handle as a parameter, so that the reflected service can itself be passed to a
// method that takes an AccountService.
std::shared_ptr<PlexaUnified::FormalParameter> AccountServiceReflector::toFormalParameter() {
    return std::make_shared<PlexaUnified::ActualParameter<std::shared_ptr<AccountService>>>(
        "AccountService", "service", service_);
}

}  // namespace PlexaSamples::Accounts
