/// @file
/// The base of every return value that is not a list.
#pragma once

#include <string>
#include <string_view>

#include "foundation/Export.h"
#include "reflection/ReturnValue.h"

namespace PlexaUnified {

/// An abstract `ReturnValue` answering `isList()` false. Base of `VoidReturnValue`,
/// `UntypedObjectReturnValue` and `TypedReturnValue<T>`.
///
/// Thread-safety: immutable after construction; may be read from any thread.
class PLEXA_EXPORT NonListReturnValue : public ReturnValue {
public:
    /// Stores the type text.
    explicit NonListReturnValue(std::string returnType);
    /// The same, from a literal.
    explicit NonListReturnValue(const char* returnType);
    /// The same, from a text with its length.
    explicit NonListReturnValue(std::string_view returnType) : ReturnValue(returnType) {}
    /// Copyable and movable.
    ///@{
    NonListReturnValue(const NonListReturnValue&) = default;
    NonListReturnValue& operator=(const NonListReturnValue&) = default;
    NonListReturnValue(NonListReturnValue&&) = default;
    NonListReturnValue& operator=(NonListReturnValue&&) = default;
    ~NonListReturnValue() override = 0;
    ///@}

    /// Always false.
    bool isList() override;
};

}  // namespace PlexaUnified
