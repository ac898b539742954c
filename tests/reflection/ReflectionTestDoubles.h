// Test doubles for the reflection suite: scripted methods, properties, reflectors, objects and
// callbacks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/UnifiedBusinessObject.h"
#include "reflection/FormalParameter.h"
#include "reflection/Method.h"
#include "reflection/NonListProperty.h"
#include "reflection/ParametersCollection.h"
#include "reflection/Property.h"
#include "reflection/Reflector.h"
#include "reflection/ReturnValue.h"
#include "reflection/UnifiedCallback.h"
#include "reflection/VoidReturnValue.h"

namespace plexatest {

using Accepts = std::function<bool(std::shared_ptr<PlexaUnified::ParametersCollection>)>;

// Gives the reflection tests objects whose answers are fixed at construction, so that a test
// decides the outcome and then checks how the code under test reacts. The acceptance predicates
// plug into the scripted method and the scripted property, which forward the parameter collection
// to them. Some doubles also record their use in public counters or a read log that tests inspect
// afterwards. That recording takes no lock, so a recording double must stay on one thread.
inline Accepts acceptsAll() {
    return [](auto) { return true; };
}
inline Accepts acceptsNone() {
    return [](auto) { return false; };
}
// Accepts a collection of exactly `count` parameters (an empty handle counts as none).
inline Accepts acceptsCount(int count) {
    // The count is captured by value because the predicate outlives this call. A null handle is
    // mapped to 0 before the comparison, so count 0 accepts both null and an empty collection, and
    // count 1 refuses both.
    return [count](std::shared_ptr<PlexaUnified::ParametersCollection> p) {
        return (p ? p->size() : 0) == count;
    };
}

// A method whose acceptance is scripted and which counts how often it was asked.
class ScriptedMethod : public PlexaUnified::Method {
public:
    ScriptedMethod(const std::string& name, Accepts accepts, std::string returnType = "VOID")
        : Method(returnType, "", name), accepts_(std::move(accepts)) {}

    bool acceptsParameters(
        std::shared_ptr<PlexaUnified::ParametersCollection> parameters) override {
        // Counted before the predicate runs, so refusals and throwing predicates count as well.
        ++asked;
        return accepts_(std::move(parameters));
    }
    std::shared_ptr<PlexaUnified::ReturnValue> invoke(
        std::shared_ptr<PlexaUnified::ParametersCollection>) override {
        // Acceptance is not checked here: the counter shows that the method was called, not that
        // its parameters fitted.
        ++invoked;
        return std::make_shared<PlexaUnified::VoidReturnValue>();
    }

    int asked = 0;
    int invoked = 0;

private:
    Accepts accepts_;
};

// A plain property whose set acceptance is scripted.
class ScriptedProperty : public PlexaUnified::Property {
public:
    // By default the property takes exactly one parameter on set, and it is writable and
    // primitive.
    explicit ScriptedProperty(const std::string& name, Accepts accepts = acceptsCount(1),
                              const std::string& type = "int")
        : Property(type, name, false, true), accepts_(std::move(accepts)) {}

    std::shared_ptr<PlexaUnified::ReturnValue> getValue() override {
        return std::make_shared<PlexaUnified::VoidReturnValue>();
    }
    bool acceptsSetParameters(
        std::shared_ptr<PlexaUnified::ParametersCollection> parameters) override {
        return accepts_(std::move(parameters));
    }
    // Does not consult accepts_, so a direct call succeeds even with parameters that
    // acceptsSetParameters would refuse.
    std::shared_ptr<PlexaUnified::ReturnValue> setValue(
        std::shared_ptr<PlexaUnified::ParametersCollection>) override {
        return std::make_shared<PlexaUnified::VoidReturnValue>();
    }

private:
    Accepts accepts_;
};

// A non-list property over a notifier.
class NotifiedProperty : public PlexaUnified::NonListProperty {
public:
    // The notifier may be null; subscribe then yields an expired handle.
    NotifiedProperty(const std::string& name,
                     std::shared_ptr<PlexaUnified::PropertyNotifier> notifier)
        : NonListProperty("int", name, true, true, std::move(notifier)) {}

    std::shared_ptr<PlexaUnified::ReturnValue> getValue() override {
        return std::make_shared<PlexaUnified::VoidReturnValue>();
    }
    // Refuses whatever is offered, in line with the read-only flag passed to the base; setValue
    // accordingly has nothing to return.
    bool acceptsSetParameters(std::shared_ptr<PlexaUnified::ParametersCollection>) override {
        return false;
    }
    std::shared_ptr<PlexaUnified::ReturnValue> setValue(
        std::shared_ptr<PlexaUnified::ParametersCollection>) override {
        return {};
    }
};

// A reflector whose toFormalParameter is scripted.
class ScriptedReflector : public PlexaUnified::Reflector {
public:
    using Make = std::function<std::shared_ptr<PlexaUnified::FormalParameter>()>;

    ScriptedReflector() = default;
    explicit ScriptedReflector(Make make) : make_(std::move(make)) {}

    std::shared_ptr<PlexaUnified::FormalParameter> toFormalParameter() override {
        // Calling an empty std::function would throw std::bad_function_call, so a default-built
        // reflector returns null instead. An exception thrown by make_ passes through, which the
        // parsing tests use to imitate a failing plug-in.
        return make_ ? make_() : nullptr;
    }

private:
    Make make_;
};

// A business object with a fixed interface name and GUID; records the order in which they are read.
class FakeBusinessObject : public PlexaUnified::UnifiedBusinessObject {
public:
    FakeBusinessObject(std::string interfaceName, std::string guid)
        : interfaceName_(std::move(interfaceName)), guid_(std::move(guid)) {}

    void addObserver(std::weak_ptr<PlexaUnified::UnifiedBusinessObjectObserver>) override {}
    void removeObserver(std::weak_ptr<PlexaUnified::UnifiedBusinessObjectObserver>) override {}
    std::shared_ptr<PlexaUnified::UnifiedBusinessObjectNotifiers>
    getUnifiedBusinessObjectNotifiers() override {
        return {};
    }
    std::string getGuid() override {
        // Logged on each call, so a test can see the order in which a caller fetches the GUID and
        // the interface name.
        reads.push_back("guid");
        return guid_;
    }
    // Leaves no entry in the log, so a caller that renders through toString() can be told apart
    // from one that uses the two getters.
    std::string toString() override { return interfaceName_; }
    std::string getInterfaceName() override {
        reads.push_back("interface");
        return interfaceName_;
    }

    // Grows with each read and is not reset here; use a fresh object when the exact sequence
    // matters.
    std::vector<std::string> reads;

private:
    std::string interfaceName_;
    std::string guid_;
};

// A callback answering a fixed interface name.
class FakeCallback : public PlexaUnified::UnifiedCallback {
public:
    explicit FakeCallback(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    std::string getInterfaceName() override { return interfaceName_; }

private:
    std::string interfaceName_;
};

}  // namespace plexatest
