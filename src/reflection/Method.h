/// @file
/// One reflected method (one overload) of an object.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

class ParametersCollection;
class ReturnValue;

/// The abstract description of one callable overload; plug-ins derive from it for each method of
/// the objects they reflect and add it to their reflector's `Methods`.
///
/// The return type and parameters texts are the plug-in's own wording; the framework only stores
/// and returns them. Thread-safety: the framework only reads a method after its reflector is
/// filled; whether `acceptsParameters` and `invoke` may run on several threads is the plug-in's
/// business.
class PLEXA_EXPORT Method {
public:
    /// Stores the three texts (in this argument order).
    Method(const std::string& returnType, const std::string& parameters,
           const std::string& methodName);
    /// Copyable.
    ///@{
    Method(const Method&) = default;
    Method& operator=(const Method&) = default;
    virtual ~Method();
    ///@}

    /// A copy of the return type text.
    std::string getReturnType() const;
    /// A copy of the parameters text.
    std::string getParameters() const;
    /// A copy of the method name.
    std::string getMethodName() const;

    /// Whether this overload accepts the given parameters (their number and types).
    virtual bool acceptsParameters(std::shared_ptr<ParametersCollection> parameters) = 0;
    /// Calls the method on the object the owning reflector describes.
    virtual std::shared_ptr<ReturnValue> invoke(
        std::shared_ptr<ParametersCollection> parameters) = 0;

private:
    friend class Methods;

    std::string returnType_;
    std::string parameters_;
    std::string methodName_;
};

}  // namespace PlexaUnified
