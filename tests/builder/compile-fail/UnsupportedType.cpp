// Must not compile: a reflected method takes a C++ type that reflection does not know. The test
// checks that the compiler names the type and says how to register it.
#include <memory>

#include "framework/ServiceBase.h"
#include "reflection/ReflectionBuilder.h"

struct UnregisteredThing {
    int value = 0;
};

class ThingService : public PlexaUnified::ServiceBase {
public:
    using ServiceBase::ServiceBase;
    int take(const UnregisteredThing& thing) const { return thing.value; }
};

void reflectThingService() {
    PlexaUnified::reflect<ThingService>("ThingService")
        .method("take", &ThingService::take, {"thing"});
}
