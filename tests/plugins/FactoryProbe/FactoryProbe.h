// What the FactoryProbe test plug-in offers to the tests that load it.
//
// The interfaces are defined in this header only, so the plug-in (loaded RTLD_LOCAL, hidden
// visibility) and each test executable carry their own copies of their type information: a
// test that reaches them by dynamic_cast shows that objects made in a plug-in can be cast
// outside it.
//
// The plug-in's entry "InjectFactoryProbe" registers, with the factory it is given:
//   services:       "class ProbeService" / 101       (a ProbeService)
//   feature sets:   "class ProbeFeatures" / 201 and "class ProbeFeaturesAlias" / 202, one
//                   object, provisioned for 201 only, dependencies {7, 8} (a ProbeFeatures)
//   authenticators: 1000, name "Heron", display name "Heron Mail"
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/ServiceEvent.h"
#include "framework/UnifiedService.h"

namespace factoryprobe {

constexpr unsigned int kServiceId = 101;
constexpr unsigned int kFeatureSetId = 201;
constexpr unsigned int kAliasFeatureSetId = 202;
constexpr unsigned int kAuthenticatorId = 1000;

// A service with the business-object operations reduced to what the factory tests need: no
// observers, no notifier set, a GUID given at construction.
class PlainService : public virtual PlexaUnified::UnifiedService {
public:
    explicit PlainService(std::string guid) : guid_(std::move(guid)) {}
    void addObserver(std::weak_ptr<PlexaUnified::UnifiedBusinessObjectObserver>) override {}
    void removeObserver(std::weak_ptr<PlexaUnified::UnifiedBusinessObjectObserver>) override {}
    std::shared_ptr<PlexaUnified::UnifiedBusinessObjectNotifiers>
    getUnifiedBusinessObjectNotifiers() override {
        return nullptr;
    }
    std::string getGuid() override { return guid_; }
    std::string toString() override { return getInterfaceName(); }

private:
    std::string guid_;
};

// A plain, available service of version "1" that answers the name and id it is made with; its
// GUID is "<guidPrefix>:<name>". The test plug-ins register these under names of their own.
class NamedService : public PlainService {
public:
    NamedService(std::string interfaceName, const std::string& guidPrefix, std::string name,
                 unsigned int id)
        : PlainService(guidPrefix + ":" + name),
          interfaceName_(std::move(interfaceName)),
          name_(std::move(name)),
          id_(id) {}
    std::string getServiceName() override { return name_; }
    unsigned int getServiceId() override { return id_; }
    std::string getServiceVersion() override { return "1"; }
    bool isAvailable() override { return true; }
    std::string getInterfaceName() override { return interfaceName_; }

private:
    std::string interfaceName_;
    std::string name_;
    unsigned int id_;
};

// The plug-in's service.
class ProbeService : public virtual PlexaUnified::UnifiedService {
public:
    // How often the injection entry has run in this process.
    virtual int injectionCount() = 0;
    // The thread on which the entry ran last.
    virtual std::thread::id injectionThread() = 0;
};

// The plug-in's feature-set object records what the framework asked of it. Thread-safe.
class ProbeFeatures {
public:
    virtual ~ProbeFeatures() = default;
    // Number of calls of one adapter operation: "Start", "Stop", "Destroy", "Dependencies".
    virtual int calls(const std::string& operation) = 0;
    // The event list passed with the last Start or Stop.
    virtual std::shared_ptr<std::vector<std::shared_ptr<PlexaUnified::ServiceEvent>>>
    lastEvents() = 0;
};

}  // namespace factoryprobe
