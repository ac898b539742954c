// The base of plug-in return values that are lists.
#pragma once

#include <string>

#include "foundation/Export.h"
#include "reflection/ReturnValue.h"

namespace PlexaUnified {

// An abstract `ReturnValue` answering `isList()` true; plug-ins implement `getString` and
// `getReflector`.
//
// Thread-safety: as the plug-in's subclass defines; the framework only reads it.
class PLEXA_EXPORT ListReturnValue : public ReturnValue {
public:
    // Stores the type text.
    explicit ListReturnValue(std::string returnType);
    ~ListReturnValue() override;

    // Always true.
    bool isList() override;
    // The type text given at construction.
    std::string getReturnType() override;
};

}  // namespace PlexaUnified
