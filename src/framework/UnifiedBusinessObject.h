/// @file
/// UnifiedBusinessObject: the interface of every object that services expose.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

class UnifiedBusinessObjectObserver;
class UnifiedBusinessObjectNotifiers;

/// Every object a service exposes (the service itself, its events, the objects it hands out) is
/// a business object: it has a GUID, a text form, observers that are told when its information
/// changes, and a set of property notifiers.
///
/// Plug-in classes do not implement this interface by hand: they combine it (or one of the
/// interfaces derived from it, such as UnifiedService) with UnifiedBusinessObjectImpl, which
/// supplies every pure operation below. The base is virtual in every interface and in the Impl,
/// so such a class holds exactly one UnifiedBusinessObject subobject.
///
/// Objects are owned by std::shared_ptr. Observers are held weakly: an object never keeps an
/// observer alive. Changes (and so observer callbacks) happen on the dispatcher thread, except
/// while the object has not yet been committed to the services dispatcher.
class PLEXA_EXPORT UnifiedBusinessObject {
public:
    UnifiedBusinessObject() = default;
    /// Copyable and movable.
    ///@{
    UnifiedBusinessObject(const UnifiedBusinessObject&) = default;
    UnifiedBusinessObject(UnifiedBusinessObject&&) = default;
    UnifiedBusinessObject& operator=(const UnifiedBusinessObject&) = default;
    UnifiedBusinessObject& operator=(UnifiedBusinessObject&&) = default;
    virtual ~UnifiedBusinessObject();
    ///@}

    /// Registers an observer. The handle is stored as given; duplicates and expired handles are
    /// not checked. Thread-safe.
    virtual void addObserver(std::weak_ptr<UnifiedBusinessObjectObserver> observer) = 0;

    /// Removes the first registration of the observer the handle refers to. An expired handle
    /// removes nothing. Thread-safe.
    virtual void removeObserver(std::weak_ptr<UnifiedBusinessObjectObserver> observer) = 0;

    /// The object's notifier set (created on first request), or an empty pointer if the object
    /// has none. Dispatcher thread (the set is created without a lock).
    virtual std::shared_ptr<UnifiedBusinessObjectNotifiers> getUnifiedBusinessObjectNotifiers() = 0;

    /// The GUID: the decimal text of a process-wide counter taken when the object was built
    /// ("1" for the first object of the process). Never changes. Any thread.
    virtual std::string getGuid() = 0;

    /// A text form of the object; by default its interface name. Any thread.
    virtual std::string toString() = 0;

    /// The name of the most derived interface the object implements; here
    /// "UnifiedBusinessObject". The reflection layer finds an object's reflector by this name.
    virtual std::string getInterfaceName();
};

}  // namespace PlexaUnified
