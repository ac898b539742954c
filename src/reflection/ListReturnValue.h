/// @file
/// The base of plug-in return values that are lists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "reflection/ReturnValue.h"

namespace PlexaUnified {

class UnifiedBusinessObject;

/// An abstract `ReturnValue` answering `isList()` true; plug-ins implement `getString` and
/// `getReflector`. A list of business objects hands its elements out through
/// `getUnifiedBusinessObjects`, so a host can remember them by GUID.
///
/// Thread-safety: as the plug-in's subclass defines; the framework only reads it.
class PLEXA_EXPORT ListReturnValue : public ReturnValue {
public:
    /// Stores the type text.
    explicit ListReturnValue(std::string returnType);
    ~ListReturnValue() override;

    /// Always true.
    bool isList() override;
    /// The type text given at construction.
    std::string getReturnType() override;

    /// The business objects the list holds, in list order; empty for a list of plain values.
    /// This base holds none.
    virtual std::vector<std::shared_ptr<UnifiedBusinessObject>> getUnifiedBusinessObjects();

    /// The number of elements of the list; this base answers the number of business objects.
    virtual int size();
};

}  // namespace PlexaUnified
