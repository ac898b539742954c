/// @file
/// A named, typed argument slot of a reflected call.
#pragma once

#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

/// The base of every argument handed to a reflected method or property.
///
/// A parameter carries the type text it was made for ("string", "list(int)", a plug-in type
/// name) and its name. It is never created on its own: the framework and plug-ins create
/// `ActualParameter<T>` objects, and consumers recover the value by a dynamic cast to the exact
/// `ActualParameter<T>` they expect. Held through `std::shared_ptr<FormalParameter>`.
///
/// Thread-safety: immutable after construction; may be read from any thread.
class PLEXA_EXPORT FormalParameter {
public:
    /// Stores both texts unchanged (type first, name second).
    FormalParameter(const std::string& type, const std::string& name);
    /// Copyable and movable.
    ///@{
    FormalParameter(const FormalParameter&) = default;
    FormalParameter& operator=(const FormalParameter&) = default;
    FormalParameter(FormalParameter&&) = default;
    FormalParameter& operator=(FormalParameter&&) = default;
    virtual ~FormalParameter() = 0;
    ///@}

    /// A copy of the type text given at construction.
    std::string getParameterType() const;
    /// A copy of the parameter name given at construction.
    std::string getParameterName() const;

private:
    std::string type_;
    std::string name_;
};

}  // namespace PlexaUnified
