/// @file
/// The base of plug-in return values that carry an object.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "reflection/NonListReturnValue.h"

namespace PlexaUnified {

class UnifiedBusinessObject;

/// An abstract non-list `ReturnValue` for objects: plug-ins implement `getString` and
/// `getReflector` (the reflector of the carried object, so a request can continue on it).
/// A value that carries a business object hands it out through `getUnifiedBusinessObject`, so a
/// host can remember the object by its GUID and reach it again later.
///
/// Thread-safety: as the plug-in's subclass defines; the framework only reads it.
class PLEXA_EXPORT UntypedObjectReturnValue : public NonListReturnValue {
public:
    /// Stores the type text.
    explicit UntypedObjectReturnValue(std::string returnType);
    ~UntypedObjectReturnValue() override;

    /// The type text given at construction.
    std::string getReturnType() override;

    /// The business object the value carries; an empty handle when it carries none (a null
    /// object, or a value such as an enumeration or structure that is no business object). This
    /// base carries none.
    virtual std::shared_ptr<UnifiedBusinessObject> getUnifiedBusinessObject();

    /// True when the value carries a business object: getUnifiedBusinessObject() is not empty.
    virtual bool hasUnifiedBusinessObject();
};

}  // namespace PlexaUnified
