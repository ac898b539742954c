// FaultEntries: a test library whose injection entries misbehave in the ways a plug-in can.
//
// A manifest picks the entry through its name ("Inject" + name):
//   FaultThrowing       throws an int, no std::exception
//   FaultUnified        throws a framework exception by value
//   FaultUnifiedEmpty   throws a framework exception with an empty message
//   FaultSilent         returns without registering anything
//   FaultIds            registers "class WideIdService" under id 4294967291 (-5 as unsigned) and
//                       "class OtherIdService" under id 100 (4294967396 taken modulo 2^32)
//   FaultNames          registers "class Sp\u00e4ced Service \u00fc" under id 910
//   FaultGood           registers "class GoodService" under id 920
#include <memory>
#include <string>

#include "FactoryProbe/FactoryProbe.h"
#include "foundation/Export.h"
#include "framework/DispatcherAccessExceptionImpl.h"
#include "framework/TypeMap.h"
#include "framework/UnifiedExceptionImpl.h"
#include "framework/UnifiedFactory.h"

namespace {

void add(const std::shared_ptr<PlexaUnified::UnifiedFactory>& factory, const std::string& name,
         unsigned int id) {
    factory->getServiceRegistry()->add(
        "class " + name, id,
        std::make_shared<factoryprobe::NamedService>("FaultService", "fault", name, id));
}

}  // namespace

using Factory = std::shared_ptr<PlexaUnified::UnifiedFactory>;

extern "C" PLEXA_EXPORT void InjectFaultThrowing(Factory) {
    throw 42;
}

extern "C" PLEXA_EXPORT void InjectFaultUnified(Factory) {
    throw PlexaUnified::DispatcherAccessExceptionImpl("the plug-in's own state");
}

extern "C" PLEXA_EXPORT void InjectFaultUnifiedEmpty(Factory) {
    throw PlexaUnified::UnifiedExceptionImpl();
}

extern "C" PLEXA_EXPORT void InjectFaultSilent(Factory) {}

extern "C" PLEXA_EXPORT void InjectFaultIds(Factory factory) {
    add(factory, "WideIdService", 4294967291u);
    add(factory, "OtherIdService", 100u);
}

extern "C" PLEXA_EXPORT void InjectFaultNames(Factory factory) {
    add(factory, "Sp\xc3\xa4\x63\x65\x64 Service \xc3\xbc", 910u);
}

extern "C" PLEXA_EXPORT void InjectFaultGood(Factory factory) {
    add(factory, "GoodService", 920u);
}
