// Must not compile: a method of two parameters registered with one parameter name.
#include "framework/ServiceBase.h"
#include "reflection/ReflectionBuilder.h"

class AddingService : public PlexaUnified::ServiceBase {
public:
    using ServiceBase::ServiceBase;
    int add(int a, int b) const { return a + b; }
};

void reflectAddingService() {
    PlexaUnified::reflect<AddingService>("AddingService").method("add", &AddingService::add, {"a"});
}
