// ObjectReturnValue: the return value that carries one business object (or none).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "framework/UnifiedBusinessObject.h"
#include "reflection/ReflectorFactory.h"
#include "reflection/ToStringConversions.h"
#include "reflection/UntypedObjectReturnValue.h"

namespace PlexaSamples {

// Carries a business object, or an empty handle for "no object" (a search that found nothing,
// a property that is not set). Its text is the object's interface name and GUID ("Contact 7"),
// or "NULL_SHARED_PTR"; its reflector is the one registered for the object's interface name,
// so a request can go on from it; the host reads the object itself through
// getUnifiedBusinessObject() and may remember it by GUID.
//
// Thread-safety: immutable after construction; the carried object defines the rest.
class ObjectReturnValue : public PlexaUnified::UntypedObjectReturnValue {
public:
    ObjectReturnValue(std::string type, std::shared_ptr<PlexaUnified::UnifiedBusinessObject> object)
        : UntypedObjectReturnValue(std::move(type)), object_(std::move(object)) {}

    std::string getString() override {
        return PlexaUnified::ReflectionTypeConversion::ToStringConversions::
            objectReturnTypeAsString(object_);
    }

    std::shared_ptr<PlexaUnified::Reflector> getReflector() override {
        if (!object_)
            return {};
        return PlexaUnified::ReflectorFactory::GetReflector(object_);
    }

    std::shared_ptr<PlexaUnified::UnifiedBusinessObject> getUnifiedBusinessObject() override {
        return object_;
    }

private:
    std::shared_ptr<PlexaUnified::UnifiedBusinessObject> object_;
};

}  // namespace PlexaSamples
