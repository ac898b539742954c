// FaultMissingDependency: its injection entry calls into libFaultGhost.so, which the system
// cannot find, so the library never loads.
#include <memory>

#include "foundation/Export.h"

namespace PlexaUnified {
class UnifiedFactory;
}

extern "C" int faultGhostAnswer();

extern "C" PLEXA_EXPORT void InjectFaultMissingDependency(
    std::shared_ptr<PlexaUnified::UnifiedFactory>) {
    (void)faultGhostAnswer();
}
