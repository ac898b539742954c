/// @file
/// A value of a plug-in type (enumeration, structure) with its text and its reflector.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "reflection/NonListReturnValue.h"

namespace PlexaUnified {

class Reflector;

/// A value that is no business object but has a text and a reflector of its own: an enumeration
/// value (its reflector from ReflectorFactory::GetReflectorForEnum) or a structure
/// (GetReflectorForStruct). A request can go on from it to the reflector's properties.
///
/// ```
///  return std::make_shared<DescribedReturnValue>("PresenceStatus", "Away", reflector);
/// ```
///
/// Thread-safety: immutable after construction.
class PLEXA_EXPORT DescribedReturnValue : public NonListReturnValue {
public:
    /// A value of `type` shown as `text`, whose properties `reflector` answers.
    DescribedReturnValue(std::string type, std::string text, std::shared_ptr<Reflector> reflector);
    ~DescribedReturnValue() override;

    /// The type given at construction.
    std::string getReturnType() override;
    /// The text given at construction.
    std::string getString() override;
    /// The reflector given at construction (may be empty).
    std::shared_ptr<Reflector> getReflector() override;

private:
    std::string text_;
    std::shared_ptr<Reflector> reflector_;
};

}  // namespace PlexaUnified
