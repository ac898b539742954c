// Looks up the signature a method or property carries, if any.
#include "reflection/MemberSignature.h"

#include "reflection/Method.h"
#include "reflection/Property.h"

namespace PlexaUnified {

SignedMethod::~SignedMethod() = default;
SignedProperty::~SignedProperty() = default;

const MethodSignature* signatureOf(const Method& method) noexcept {
    const auto* signed_ = dynamic_cast<const SignedMethod*>(&method);
    return signed_ ? &signed_->signature() : nullptr;
}

const PropertySignature* signatureOf(const Property& property) noexcept {
    const auto* signed_ = dynamic_cast<const SignedProperty*>(&property);
    return signed_ ? &signed_->signature() : nullptr;
}

}  // namespace PlexaUnified
