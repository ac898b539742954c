/// @file
/// UnifiedBusinessObjectObserver: the callbacks a business object makes to its observers.
#pragma once

#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

/// Receives change calls from a business object it was registered with
/// (UnifiedBusinessObject::addObserver). The object keeps only a weak handle, so the observer's
/// owner decides how long it lives; an observer that has died is simply skipped.
///
/// Callbacks run on the thread that changed the object (the dispatcher thread once the object is
/// committed), with no lock of the object held: a callback may add or remove observers.
/// Interfaces that extend this one (UnifiedServiceObserver, ServiceEventObserver) inherit it
/// virtually, so an observer may implement several of them and still be one observer.
///
/// Thread-affine: called on the thread that changes the object.
class PLEXA_EXPORT UnifiedBusinessObjectObserver {
public:
    UnifiedBusinessObjectObserver() = default;
    /// Copyable and movable.
    ///@{
    UnifiedBusinessObjectObserver(const UnifiedBusinessObjectObserver&) = default;
    UnifiedBusinessObjectObserver(UnifiedBusinessObjectObserver&&) = default;
    UnifiedBusinessObjectObserver& operator=(const UnifiedBusinessObjectObserver&) = default;
    UnifiedBusinessObjectObserver& operator=(UnifiedBusinessObjectObserver&&) = default;
    virtual ~UnifiedBusinessObjectObserver();
    ///@}

    /// The object's information changed (UnifiedBusinessObjectImpl::fireOnInfoChanged).
    virtual void OnInfoChanged() = 0;

    /// The object's GUID changed. GUIDs are fixed at construction, so the framework itself never
    /// makes this call; it exists for objects that re-key themselves.
    virtual void OnGuidChanged() = 0;

    /// "UnifiedBusinessObjectObserver".
    virtual std::string getInterfaceName();
};

}  // namespace PlexaUnified
