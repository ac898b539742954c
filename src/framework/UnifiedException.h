/// @file
/// The root of the framework's exception families.
#pragma once

#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

/// Base of every exception the framework and its services throw. It does not derive from
/// std::exception: a handler must name this type (or one below it) to catch one.
///
/// Every family inherits this class virtually, so a concrete exception (for example
/// DispatcherAccessExceptionImpl) holds exactly one UnifiedException subobject, reached both
/// through its Impl base and through its interface. Thrown by value, caught by reference.
///
/// ```
///  try { dispatcher->pumpAll(); }
///  catch (PlexaUnified::UnifiedException& e) { log(e.getInterfaceName(), e.getMessage()); }
/// ```
///
/// Thread-safe for concurrent reads; not for a read racing a copy-assignment.
class PLEXA_EXPORT UnifiedException {
public:
    UnifiedException() = default;
    /// Copyable and movable.
    ///@{
    UnifiedException(const UnifiedException&) = default;
    UnifiedException(UnifiedException&&) = default;
    UnifiedException& operator=(const UnifiedException&) = default;
    UnifiedException& operator=(UnifiedException&&) = default;
    virtual ~UnifiedException();
    ///@}

    /// The text describing the failure.
    virtual std::string getMessage() const = 0;

    /// The name of the most specific exception interface: "UnifiedException" here.
    virtual std::string getInterfaceName() const;
};

}  // namespace PlexaUnified
