// Must not compile: a business object reflected under its reflected name while its
// getInterfaceName() still answers the framework's "UnifiedBusinessObject".
#include <memory>

#include "framework/UnifiedBusinessObjectImpl.h"
#include "reflection/ReflectionBuilder.h"

class Sticker : public PlexaUnified::UnifiedBusinessObjectImpl {
public:
    static constexpr const char* kReflectedName = "Sticker";
    using UnifiedBusinessObjectImpl::UnifiedBusinessObjectImpl;
    int getSize() const { return 1; }

protected:
    void createNotifiers() override {}
};

void reflectSticker() {
    PlexaUnified::reflect<Sticker>().property("size", &Sticker::getSize);
}
