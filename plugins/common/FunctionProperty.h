// FunctionProperty: a reflected single-value property built from functions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "framework/PropertyNotifier.h"
#include "reflection/NonListProperty.h"
#include "reflection/ParametersCollection.h"
#include "reflection/ReturnValue.h"
#include "reflection/VoidReturnValue.h"

namespace PlexaSamples {

// A NonListProperty whose value is read by `get`. A read-only property has no `accepts`/`set`
// and refuses every set; a settable one asks `accepts` whether the parameters suit a set and
// then calls `set`, which answers the property's new value (or VOID when it has none to give).
// The notifier is the object's change signal for this property; subscriptions connect to it.
//
// Thread-safety: `get` may run wherever the object may be read; `set` changes the object and
// so runs on the dispatcher thread (the object's own update check throws elsewhere).
class FunctionProperty : public PlexaUnified::NonListProperty {
public:
    using Get = std::function<std::shared_ptr<PlexaUnified::ReturnValue>()>;
    using Accepts = std::function<bool(const std::shared_ptr<PlexaUnified::ParametersCollection>&)>;
    using Set = std::function<std::shared_ptr<PlexaUnified::ReturnValue>(
        const std::shared_ptr<PlexaUnified::ParametersCollection>&)>;

    // A read-only property.
    FunctionProperty(const std::string& type, const std::string& name, bool primitive,
                     std::shared_ptr<PlexaUnified::PropertyNotifier> notifier, Get get)
        : NonListProperty(type, name, true, primitive, std::move(notifier)), get_(std::move(get)) {}

    // A settable property.
    FunctionProperty(const std::string& type, const std::string& name, bool primitive,
                     std::shared_ptr<PlexaUnified::PropertyNotifier> notifier, Get get,
                     Accepts accepts, Set set)
        : NonListProperty(type, name, false, primitive, std::move(notifier)),
          get_(std::move(get)),
          accepts_(std::move(accepts)),
          set_(std::move(set)) {}

    std::shared_ptr<PlexaUnified::ReturnValue> getValue() override { return get_(); }

    bool acceptsSetParameters(
        std::shared_ptr<PlexaUnified::ParametersCollection> parameters) override {
        return accepts_ && set_ && accepts_(parameters);
    }

    // Refused sets (read-only, or parameters that do not suit) change nothing and answer VOID;
    // the interpreter asks acceptsSetParameters first and reports the refusal itself.
    std::shared_ptr<PlexaUnified::ReturnValue> setValue(
        std::shared_ptr<PlexaUnified::ParametersCollection> parameters) override {
        if (!acceptsSetParameters(parameters))
            return std::make_shared<PlexaUnified::VoidReturnValue>();
        return set_(parameters);
    }

private:
    Get get_;
    Accepts accepts_;
    Set set_;
};

}  // namespace PlexaSamples
