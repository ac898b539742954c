// DescribedReturnValue: a value of a plug-in type (enumeration, structure) with its reflector.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "reflection/NonListReturnValue.h"
#include "reflection/Reflector.h"

namespace PlexaSamples {

// A value that is no business object but has a text and a reflector of its own, such as an
// enumeration value (its reflector from ReflectorFactory::GetReflectorForEnum) or a structure
// (GetReflectorForStruct). A request can go on from it to the reflector's properties.
//
// Thread-safety: immutable after construction.
class DescribedReturnValue : public PlexaUnified::NonListReturnValue {
public:
    DescribedReturnValue(std::string type, std::string text,
                         std::shared_ptr<PlexaUnified::Reflector> reflector)
        : NonListReturnValue(std::move(type)),
          text_(std::move(text)),
          reflector_(std::move(reflector)) {}

    std::string getReturnType() override { return storedReturnType(); }
    std::string getString() override { return text_; }
    std::shared_ptr<PlexaUnified::Reflector> getReflector() override { return reflector_; }

private:
    std::string text_;
    std::shared_ptr<PlexaUnified::Reflector> reflector_;
};

}  // namespace PlexaSamples
