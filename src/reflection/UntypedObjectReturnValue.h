// The base of plug-in return values that carry an object.
#pragma once

#include <string>

#include "foundation/Export.h"
#include "reflection/NonListReturnValue.h"

namespace PlexaUnified {

// An abstract non-list `ReturnValue` for objects: plug-ins implement `getString` and
// `getReflector` (the reflector of the carried object, so a request can continue on it).
//
// Thread-safety: as the plug-in's subclass defines; the framework only reads it.
class PLEXA_EXPORT UntypedObjectReturnValue : public NonListReturnValue {
public:
    // Stores the type text.
    explicit UntypedObjectReturnValue(std::string returnType);
    ~UntypedObjectReturnValue() override;

    // The type text given at construction.
    std::string getReturnType() override;
};

}  // namespace PlexaUnified
