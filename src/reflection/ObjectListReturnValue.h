/// @file
/// The return value that carries a list of business objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "reflection/ListReturnValue.h"

namespace PlexaUnified {

class Reflector;
class UnifiedBusinessObject;

/// A list of business objects, in list order. Its text names each element as "<interface> <GUID>",
/// separated by ", " inside square brackets ("[Contact 3, Contact 5]", "[]" for none). A list has
/// no reflector of its own; a host reads the elements through getUnifiedBusinessObjects() and may
/// remember them by GUID.
///
/// Thread-safety: immutable after construction.
class PLEXA_EXPORT ObjectListReturnValue : public ListReturnValue {
public:
    /// The carried objects, in order.
    using Objects = std::vector<std::shared_ptr<UnifiedBusinessObject>>;

    /// A list of `objects` of the type text `type` ("list(Contact)").
    ObjectListReturnValue(std::string type, Objects objects);
    ~ObjectListReturnValue() override;

    std::string getString() override;
    /// An empty handle.
    ///@{
    std::shared_ptr<Reflector> getReflector() override;
    Objects getUnifiedBusinessObjects() override;
    ///@}
    int size() override;

private:
    Objects objects_;
};

}  // namespace PlexaUnified
