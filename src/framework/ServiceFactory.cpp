// The process-wide service factory instance.
#include "framework/ServiceFactory.h"

#include "foundation/ScopedLock.h"
#include "framework/ServiceFactoryImpl.h"

namespace PlexaUnified {

// Creates one ServiceFactoryImpl on the first getInstance call and hands later callers the same
// object.
std::shared_ptr<ServiceFactory> ServiceFactory::instance;
plexa::Mutex ServiceFactory::instanceLock;

ServiceFactory::~ServiceFactory() = default;

std::shared_ptr<ServiceFactory> ServiceFactory::getInstance() {
    // Held across both test and creation, so two simultaneous first callers cannot build two
    // factories.
    plexa::ScopedLock lock(instanceLock);
    if (!instance)
        instance = std::make_shared<ServiceFactoryImpl>();
    return instance;
}

}  // namespace PlexaUnified
