// Reaching the unified factory behind the service factory singleton.
#include "host/UnifiedFactoryAccess.h"

#include <algorithm>

#include "framework/LibraryRecord.h"
#include "framework/ServiceFactory.h"
#include "framework/ServiceFactoryImpl.h"
#include "framework/UnifiedFactory.h"

namespace PlexaUnified {

std::shared_ptr<UnifiedFactory> UnifiedFactoryAccess::unifiedFactory() {
    // ServiceFactory::getInstance only ever makes a ServiceFactoryImpl: the cast is static.
    auto instance = std::static_pointer_cast<ServiceFactoryImpl>(ServiceFactory::getInstance());
    return instance->getUnifiedFactory();
}

std::vector<std::shared_ptr<LibraryRecord>> UnifiedFactoryAccess::libraryRecords() {
    return unifiedFactory()->getLibraryRecords();
}

std::shared_ptr<LibraryRecord> UnifiedFactoryAccess::libraryRecordOfService(
    const std::string& name) {
    const std::string prefix = "class ";
    const std::string key = name.rfind(prefix, 0) == 0 ? name : prefix + name;
    for (auto& record : libraryRecords()) {
        if (record && std::find(record->serviceNames.begin(), record->serviceNames.end(), key) !=
                          record->serviceNames.end())
            return record;
    }
    return nullptr;
}

}  // namespace PlexaUnified
