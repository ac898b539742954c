/// @file
/// The return value that carries one business object (or none).
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "reflection/UntypedObjectReturnValue.h"

namespace PlexaUnified {

class Reflector;
class UnifiedBusinessObject;

/// Carries a business object, or an empty handle for "no object" (a search that found nothing, a
/// property that is not set). Its text is the object's interface name and GUID ("Contact 7"), or
/// "NULL_SHARED_PTR"; its reflector is the one registered for the object's interface name, so a
/// request can go on from it; a host reads the object through getUnifiedBusinessObject() and may
/// remember it by GUID. Builder-made members answer these for business-object results.
///
/// ```
///  return std::make_shared<ObjectReturnValue>("Contact", contact);
/// ```
///
/// Thread-safety: immutable after construction; the carried object defines the rest.
class PLEXA_EXPORT ObjectReturnValue : public UntypedObjectReturnValue {
public:
    /// Carries `object` (may be empty) under the type text `type`.
    ObjectReturnValue(std::string type, std::shared_ptr<UnifiedBusinessObject> object);
    ~ObjectReturnValue() override;

    std::string getString() override;
    /// The reflector registered for the object's interface name; empty for no object.
    ///@{
    std::shared_ptr<Reflector> getReflector() override;
    std::shared_ptr<UnifiedBusinessObject> getUnifiedBusinessObject() override;
    ///@}

private:
    std::shared_ptr<UnifiedBusinessObject> object_;
};

}  // namespace PlexaUnified
