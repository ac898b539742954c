// The unified factory as feature-set adapter: forwards each call to the registered adapter.
#include "foundation/Logging.h"
#include "framework/FeatureSet.h"
#include "framework/FeatureSetAdapter.h"
#include "framework/UnifiedFactory.h"

namespace PlexaUnified {

namespace {

// Routes each feature-set call to the adapter registered for its id, loading the library first if
// needed. All operations go through one lookup, so even a plain query can trigger a load.
// Starting, stopping and listing dependencies also require the adapter to report the set as
// provisioned. Refused starts and stops are only logged, so the caller gets no error back.
PlexaLogger* const logger = PlexaLogger_getLogger("unified-factory");
constexpr const char* kFile = "src/framework/UnifiedFactory";

}  // namespace

std::shared_ptr<FeatureSetAdapter> UnifiedFactory::getFeatureSetAdapter(unsigned int id) {
    // A registered feature set that is not an adapter gives an empty result here, so it is treated
    // as a miss and triggers a load as well.
    auto adapter = std::dynamic_pointer_cast<FeatureSetAdapter>(featureSets->get(id));
    if (adapter)
        return adapter;
    loadFeatureSet(id);
    return std::dynamic_pointer_cast<FeatureSetAdapter>(featureSets->get(id));
}

bool UnifiedFactory::IsFeatureSetProvisioned(unsigned int id) {
    auto adapter = getFeatureSetAdapter(id);
    return adapter ? adapter->IsFeatureSetProvisioned(id) : false;
}

bool UnifiedFactory::IsFeatureSetStarted(unsigned int id) {
    auto adapter = getFeatureSetAdapter(id);
    return adapter ? adapter->IsFeatureSetStarted(id) : false;
}

std::vector<unsigned int> UnifiedFactory::GetFeatureSetDependencies(unsigned int id) {
    auto adapter = getFeatureSetAdapter(id);
    if (adapter && adapter->IsFeatureSetProvisioned(id))
        return adapter->GetFeatureSetDependencies(id);
    return {};
}

void UnifiedFactory::StartFeatureSet(unsigned int id, ServiceEvents events) {
    static constexpr const char* kFunction = "PlexaUnified::UnifiedFactory::StartFeatureSet";
    auto adapter = getFeatureSetAdapter(id);
    // Asks the adapter already in hand, which avoids a second lookup. A set that is already
    // started is not filtered out; the adapter receives the call again.
    if (adapter && adapter->IsFeatureSetProvisioned(id)) {
        PLEXA_LOG_INFO(logger, kFile, kFunction, "Starting Feature Set " << id << " on provider");
        adapter->StartFeatureSet(id, std::move(events));
    } else {
        PLEXA_LOG_ERROR(logger, kFile, kFunction,
                        "Cannot Start Feature Set " << id << " on provider as its not provisioned");
    }
}

void UnifiedFactory::StopFeatureSet(unsigned int id, ServiceEvents events) {
    static constexpr const char* kFunction = "PlexaUnified::UnifiedFactory::StopFeatureSet";
    auto adapter = getFeatureSetAdapter(id);
    // Tested first so that the branches below can use the adapter without a null check. Only a set
    // that is both provisioned and started is stopped; the other two cases log different errors
    // and leave the adapter's set alone.
    if (!adapter || !adapter->IsFeatureSetProvisioned(id)) {
        PLEXA_LOG_ERROR(logger, kFile, kFunction,
                        "Cannot Stop Feature " << id << " on provider as its not provisioned");
    } else if (adapter->IsFeatureSetStarted(id)) {
        PLEXA_LOG_INFO(logger, kFile, kFunction, "Stopping Feature Set " << id << " on provider");
        adapter->StopFeatureSet(id, std::move(events));
    } else {
        PLEXA_LOG_ERROR(logger, kFile, kFunction,
                        "Cannot Stop Feature Set " << id << " on provider as its not started");
    }
}

}  // namespace PlexaUnified
