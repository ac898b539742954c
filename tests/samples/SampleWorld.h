// Test fixture of the samples suite: the service factory on the build's sample resources, an
// interpreter over the sample services, and a host-like way to run requests from texts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TovikCoreUtils/FileUtils.h"
#include "framework/PropertyNotifierConnection.h"
#include "framework/ServiceFactory.h"
#include "framework/ServiceFactoryImpl.h"
#include "framework/UnifiedBusinessObject.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"
#include "interpreter/Interpreter.h"
#include "interpreter/InterpreterResult.h"
#include "interpreter/Request.h"
#include "interpreter/Subscription.h"
#include "reflection/ListReturnValue.h"
#include "reflection/ReturnTypeToStringConversions.h"
#include "reflection/ReturnValue.h"
#include "reflection/ToFormalParameterConversions.h"
#include "reflection/UnifiedCallback.h"
#include "reflection/UntypedObjectReturnValue.h"

namespace samplestest {

// One parameter as a host receives it: attached to `method`, made from three texts.
struct Param {
    std::string method;
    std::string type;
    std::string name;
    std::string value;
};

// What a request gave: the rendered value on success, else the interpreter's message (or the
// note that a parameter text could not be made into a parameter).
struct Outcome {
    bool ok = false;
    std::string text;
    std::string error;
    std::shared_ptr<PlexaUnified::ReturnValue> value;
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << (outcome.ok ? "ok: " + outcome.text : "error: " + outcome.error);
}

// Every test starts from a freshly reset factory (so plug-ins inject fresh services) on the
// build's resources tree, with this thread as the dispatcher thread.
class SampleWorld : public ::testing::Test {
protected:
    using ObjectMap = std::map<std::string, std::shared_ptr<PlexaUnified::UnifiedBusinessObject>>;
    using CallbackMap = std::map<std::string, std::shared_ptr<PlexaUnified::UnifiedCallback>>;

    static constexpr const char* kServiceNames[] = {"ContactService", "PresenceService",
                                                    "AccountService"};

    void SetUp() override {
        TovikCoreUtils::FileUtils::setResourcesDirectory(PLEXA_SAMPLE_RESOURCES);
        serviceFactory = PlexaUnified::ServiceFactory::getInstance();
        serviceFactory->reset();
        serviceFactory->resetDispatcherThread();
        factory = std::dynamic_pointer_cast<PlexaUnified::ServiceFactoryImpl>(serviceFactory)
                      ->getUnifiedFactory();
        auto services = std::make_shared<PlexaUnified::Interpreter::ServiceMap>();
        for (const char* name : kServiceNames)
            if (auto service = serviceFactory->getService(std::string(name)))
                (*services)[name] = service;
        interpreter = std::make_shared<PlexaUnified::Interpreter>(services);
        interpreter->setUnifiedBusinessObjectMap(objects);
    }

    // Disconnects the subscriptions (a connection keeps its property alive) and resets the
    // factory without initialising it again, so that no loader keeps it alive after the test.
    void TearDown() override {
        for (const auto& handle : connections)
            if (auto connection = handle.lock())
                connection->disconnect();
        serviceFactory->pumpAllDispatcherTasks();
        factory->Reset();
    }

    // Subscribes as a host does and disconnects again when the test ends.
    std::shared_ptr<PlexaUnified::Interpreter::SubscriptionResult> subscribe(
        std::shared_ptr<PlexaUnified::Subscription> subscription) {
        auto result = interpreter->subscribe(std::move(subscription));
        if (result->isSuccess())
            connections.push_back(result->getResult());
        return result;
    }

    // Runs `path` with the parameters, as a host would: each parameter made from its texts,
    // every business object the result carries remembered by GUID.
    Outcome call(const std::string& path, const std::vector<Param>& params = {}) {
        Outcome outcome;
        auto request = std::make_shared<PlexaUnified::Request>(path);
        for (const auto& p : params) {
            auto parameter = PlexaUnified::ReflectionTypeConversion::ToFormalParameterConversions::
                GetFormalParameterFromStrings(p.type, p.name, p.value, objects, callbacks);
            if (!parameter) {
                outcome.error = "no parameter from " + p.type + ":" + p.value;
                return outcome;
            }
            request->addParameterToMethod(p.method, parameter);
        }
        auto result = interpreter->execute(request);
        if (!result->isSuccess()) {
            outcome.error = result->getErrorMessage();
            return outcome;
        }
        outcome.ok = true;
        outcome.value = result->getResult();
        outcome.text = PlexaUnified::ReflectionTypeConversion::ReturnTypeToStringConversions::
            GetReturnValueAsString(outcome.value);
        remember(outcome.value);
        return outcome;
    }

    // The GUID of the object a successful call returned ("Contact 7" gives "7").
    static std::string guidOf(const Outcome& outcome) {
        auto blank = outcome.text.rfind(' ');
        return blank == std::string::npos ? std::string() : outcome.text.substr(blank + 1);
    }

    std::shared_ptr<PlexaUnified::ServiceFactory> serviceFactory;
    std::shared_ptr<PlexaUnified::UnifiedFactory> factory;
    std::shared_ptr<PlexaUnified::Interpreter> interpreter;
    std::shared_ptr<ObjectMap> objects = std::make_shared<ObjectMap>();
    std::shared_ptr<CallbackMap> callbacks = std::make_shared<CallbackMap>();
    std::vector<std::weak_ptr<PlexaUnified::PropertyNotifierConnection>> connections;

private:
    void remember(const std::shared_ptr<PlexaUnified::ReturnValue>& value) {
        if (auto object =
                std::dynamic_pointer_cast<PlexaUnified::UntypedObjectReturnValue>(value)) {
            if (auto carried = object->getUnifiedBusinessObject())
                (*objects)[carried->getGuid()] = carried;
        } else if (auto list = std::dynamic_pointer_cast<PlexaUnified::ListReturnValue>(value)) {
            for (const auto& carried : list->getUnifiedBusinessObjects())
                if (carried)
                    (*objects)[carried->getGuid()] = carried;
        }
    }
};

}  // namespace samplestest
