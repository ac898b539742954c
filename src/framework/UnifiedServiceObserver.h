/// @file
/// UnifiedServiceObserver: the callbacks a service makes to its observers.
#pragma once

#include <string>

#include "foundation/Export.h"
#include "framework/UnifiedBusinessObjectObserver.h"

namespace PlexaUnified {

/// Observer of a UnifiedService, registered with the service's addObserver. Besides the
/// business-object callbacks it is told when the service's availability changes. Callbacks run
/// on the dispatcher thread with no lock of the service held.
///
/// Thread-affine: called on the dispatcher thread.
class PLEXA_EXPORT UnifiedServiceObserver : public virtual UnifiedBusinessObjectObserver {
public:
    UnifiedServiceObserver() = default;
    /// Copyable and movable.
    ///@{
    UnifiedServiceObserver(const UnifiedServiceObserver&) = default;
    UnifiedServiceObserver(UnifiedServiceObserver&&) = default;
    UnifiedServiceObserver& operator=(const UnifiedServiceObserver&) = default;
    UnifiedServiceObserver& operator=(UnifiedServiceObserver&&) = default;
    ~UnifiedServiceObserver() override;
    ///@}

    /// UnifiedService::isAvailable() changed; read the new value from the service.
    virtual void OnAvailableChanged() = 0;

    /// "UnifiedServiceObserver".
    std::string getInterfaceName() override;
};

}  // namespace PlexaUnified
