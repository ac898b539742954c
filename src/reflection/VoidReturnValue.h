/// @file
/// The return value of an operation without a result.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "reflection/NonListReturnValue.h"

namespace PlexaUnified {

/// The value-less answer: its type, its text and its value are all "VOID"; it carries no object.
///
/// Thread-safety: immutable; may be read from any thread.
class PLEXA_EXPORT VoidReturnValue : public NonListReturnValue {
public:
    VoidReturnValue();
    ~VoidReturnValue() override;

    /// "VOID".
    std::string getReturnType() override;
    /// "VOID".
    std::string getString() override;
    /// An empty handle.
    std::shared_ptr<Reflector> getReflector() override;

    /// "VOID".
    std::string getReturnValue() const;
};

}  // namespace PlexaUnified
