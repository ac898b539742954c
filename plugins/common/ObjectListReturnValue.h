// ObjectListReturnValue: the return value that carries a list of business objects.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/UnifiedBusinessObject.h"
#include "reflection/ListReturnValue.h"
#include "reflection/ToStringConversions.h"

namespace PlexaSamples {

// A list of business objects, in list order. Its text names each element as
// "<interface> <GUID>", separated by ", " inside square brackets ("[Contact 3, Contact 5]",
// "[]" for none). A list has no reflector of its own; the host reads the elements through
// getUnifiedBusinessObjects() and may remember them by GUID.
//
// Thread-safety: immutable after construction.
class ObjectListReturnValue : public PlexaUnified::ListReturnValue {
public:
    using Objects = std::vector<std::shared_ptr<PlexaUnified::UnifiedBusinessObject>>;

    ObjectListReturnValue(std::string type, Objects objects)
        : ListReturnValue(std::move(type)), objects_(std::move(objects)) {}

    std::string getString() override {
        std::string text = "[";
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            if (i > 0)
                text += ", ";
            text += PlexaUnified::ReflectionTypeConversion::ToStringConversions::
                objectReturnTypeAsString(objects_[i]);
        }
        return text + "]";
    }

    std::shared_ptr<PlexaUnified::Reflector> getReflector() override { return {}; }

    Objects getUnifiedBusinessObjects() override { return objects_; }

private:
    Objects objects_;
};

}  // namespace PlexaSamples
