/// @file
/// One reflected property of an object.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"

namespace PlexaUnified {

class ParametersCollection;
class ReturnValue;

/// The abstract description of one property; plug-ins derive from one of the three kinds
/// (`NonListProperty`, `ListProperty`, `MutableListProperty`) and add it to their reflector's
/// `Properties`.
///
/// `getValue` must stay callable for as long as the property lives: the interpreter binds it into
/// getters it hands to subscription callbacks. Thread-safety: the framework only reads a property
/// after its reflector is filled; the plug-in defines where its operations may run.
class PLEXA_EXPORT Property {
public:
    /// Stores the type text, the name and the two flags (in this argument order).
    Property(const std::string& type, const std::string& propertyName, const bool& readOnly,
             const bool& primitive);
    /// Copyable.
    ///@{
    Property(const Property&) = default;
    Property& operator=(const Property&) = default;
    virtual ~Property();
    ///@}

    /// A copy of the type text.
    std::string getType() const;
    /// A copy of the property name.
    std::string getPropertyName() const;
    /// The read-only flag given at construction.
    bool isReadOnly() const;

    /// False, unless a subclass says otherwise.
    virtual bool isList();
    /// The primitive flag given at construction.
    virtual bool isPrimitive();
    /// The current value.
    virtual std::shared_ptr<ReturnValue> getValue() = 0;
    /// Whether the parameters suit a set of this property.
    virtual bool acceptsSetParameters(std::shared_ptr<ParametersCollection> parameters) = 0;
    /// Sets the property from the parameters.
    virtual std::shared_ptr<ReturnValue> setValue(
        std::shared_ptr<ParametersCollection> parameters) = 0;

private:
    std::string type_;
    std::string propertyName_;
    bool readOnly_;
    bool primitive_;
};

}  // namespace PlexaUnified
