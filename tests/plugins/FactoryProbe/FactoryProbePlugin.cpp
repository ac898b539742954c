// FactoryProbe: a test plug-in that registers one of each kind of object and records use.
#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "FactoryProbe/FactoryProbe.h"
#include "foundation/Export.h"
#include "framework/Authenticator.h"
#include "framework/FeatureSet.h"
#include "framework/FeatureSetAdapter.h"
#include "framework/TypeMap.h"
#include "framework/UnifiedFactory.h"

namespace {

// Process-wide state of the library: it outlives each factory, so the count goes on rising when
// the entry runs again for another one. It is atomic because injectionCount() reads it without a
// lock.
std::atomic<int> injections{0};
std::mutex threadLock;
std::thread::id lastInjectionThread;

// Both bases inherit UnifiedService virtually, so there is a single UnifiedService subobject and
// the overrides in PlainService also serve calls made through ProbeService. Without the virtual
// inheritance, a conversion to UnifiedService would be ambiguous.
class Service : public factoryprobe::ProbeService, public factoryprobe::PlainService {
public:
    // The GUID keeps the count as it stood at construction: the entry increments first, so the
    // service of the first injection is "probe-1" and that of the second "probe-2".
    Service() : factoryprobe::PlainService("probe-" + std::to_string(injections.load())) {}

    std::string getServiceName() override { return "ProbeService"; }
    unsigned int getServiceId() override { return factoryprobe::kServiceId; }
    std::string getServiceVersion() override { return "1"; }
    bool isAvailable() override { return true; }
    int injectionCount() override { return injections.load(); }
    std::thread::id injectionThread() override {
        std::lock_guard<std::mutex> lock(threadLock);
        return lastInjectionThread;
    }
};

// One instance answers for both feature-set ids. The calls are counted per operation and not per
// id, while the started state is kept per id. mutex_ guards the three fields below it.
class Features : public PlexaUnified::FeatureSet,
                 public PlexaUnified::FeatureSetAdapter,
                 public factoryprobe::ProbeFeatures {
public:
    using Events = std::shared_ptr<std::vector<std::shared_ptr<PlexaUnified::ServiceEvent>>>;

    void StartFeatureSet(unsigned int id, Events events) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++calls_["Start"];
        // A set, not a count: two starts of one id are undone by a single stop, although
        // calls_["Start"] is then 2.
        started_.insert(id);
        lastEvents_ = std::move(events);
    }
    void StopFeatureSet(unsigned int id, Events events) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++calls_["Stop"];
        started_.erase(id);
        lastEvents_ = std::move(events);
    }
    void Destroy() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Destroy is only counted; the started ids and the last event list stay readable
        // afterwards.
        ++calls_["Destroy"];
    }
    bool IsFeatureSetStarted(unsigned int id) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_.count(id) != 0;
    }
    bool IsFeatureSetProvisioned(unsigned int id) override {
        // Compares with a constant and touches no guarded field, hence no lock. The alias id 202
        // gets false although the same object serves it.
        return id == factoryprobe::kFeatureSetId;
    }
    std::vector<unsigned int> GetFeatureSetDependencies(unsigned int) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++calls_["Dependencies"];
        return {7, 8};
    }

    int calls(const std::string& operation) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // operator[] inserts a zero for a name not seen before, so this read also modifies the map
        // and needs the lock. A misspelled operation name yields 0, not an error.
        return calls_[operation];
    }
    Events lastEvents() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Hands out a shared pointer to the same vector the framework passed in; the mutex covers
        // the pointer, not the vector's contents. Null until the first Start or Stop.
        return lastEvents_;
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> calls_;
    std::set<unsigned int> started_;
    Events lastEvents_;
};

class Heron : public PlexaUnified::Authenticator {
public:
    bool signIn(const std::string&, const plexa::SecureString&) override { return false; }
    void signOut(const std::string&) override {}
    bool isSignedIn(const std::string&) override { return false; }
};

}  // namespace

extern "C" PLEXA_EXPORT void InjectFactoryProbe(
    std::shared_ptr<PlexaUnified::UnifiedFactory> factory) {
    // Must come before the Service is made, since its constructor builds the GUID from this count.
    ++injections;
    {
        // The lock covers just this assignment and is released before the calls into the factory.
        std::lock_guard<std::mutex> lock(threadLock);
        lastInjectionThread = std::this_thread::get_id();
    }
    factory->getServiceRegistry()->add("class ProbeService", factoryprobe::kServiceId,
                                       std::make_shared<Service>());
    // A single object goes under both ids, so calls made through 201 and 202 add up in the same
    // counters.
    auto features = std::make_shared<Features>();
    factory->getFeatureSetRegistry()->add("class ProbeFeatures", factoryprobe::kFeatureSetId,
                                          features);
    factory->getFeatureSetRegistry()->add("class ProbeFeaturesAlias",
                                          factoryprobe::kAliasFeatureSetId, features);
    factory->setAuthenticator(factoryprobe::kAuthenticatorId, "Heron", "Heron Mail",
                              std::make_shared<Heron>());
}
