// FaultGhost: the dependency of FaultMissingDependency, built but kept off every search path.
#include "foundation/Export.h"

extern "C" PLEXA_EXPORT int faultGhostAnswer() {
    return 42;
}
