// FactoryThrowing: a test plug-in whose injection entry registers one service, then throws.
//
// Registers "class PartialService" / 301, then throws std::runtime_error("injection refused").
#include <stdexcept>

#include "FactoryProbe/FactoryProbe.h"
#include "foundation/Export.h"
#include "framework/TypeMap.h"
#include "framework/UnifiedFactory.h"
#include "framework/UnifiedService.h"

namespace {

class PartialService : public factoryprobe::PlainService {
public:
    PartialService() : factoryprobe::PlainService("partial") {}

    std::string getServiceName() override { return "PartialService"; }
    unsigned int getServiceId() override { return 301; }
    std::string getServiceVersion() override { return "1"; }
    bool isAvailable() override { return false; }
};

}  // namespace

extern "C" PLEXA_EXPORT void InjectFactoryThrowing(
    std::shared_ptr<PlexaUnified::UnifiedFactory> factory) {
    factory->getServiceRegistry()->add("class PartialService", 301,
                                       std::make_shared<PartialService>());
    throw std::runtime_error("injection refused");
}
