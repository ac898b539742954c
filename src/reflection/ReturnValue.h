/// @file
/// The result of a reflected read, set or call.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/Export.h"

namespace PlexaUnified {

class Reflector;

/// The abstract answer of `Method::invoke`, `Property::getValue` and `Property::setValue`.
///
/// A return value names its type, says whether it is a list, may offer a text form, and, when it
/// carries an object, hands out that object's reflector so a chained request can continue on it.
/// The framework supplies `VoidReturnValue` and `TypedReturnValue<T>`; plug-ins derive their list
/// and object values from `ListReturnValue` and `UntypedObjectReturnValue`. Held through
/// `std::shared_ptr<ReturnValue>`.
///
/// Thread-safety: immutable after construction; may be read from any thread.
class PLEXA_EXPORT ReturnValue {
public:
    /// Stores the type text.
    explicit ReturnValue(std::string returnType);
    /// Stores the type text, made in place from a literal (no text to move through the chain of
    /// constructors); a null pointer stores the empty text.
    explicit ReturnValue(const char* returnType);
    /// Stores the type text given with its length (no length to count; a literal's or a
    /// `std::string_view`'s), made in place; flattened, so a short text is copied inline.
    [[gnu::flatten]] explicit ReturnValue(std::string_view returnType) : returnType_(returnType) {}
    /// Copyable and movable.
    ///@{
    ReturnValue(const ReturnValue&) = default;
    ReturnValue& operator=(const ReturnValue&) = default;
    ReturnValue(ReturnValue&&) = default;
    ReturnValue& operator=(ReturnValue&&) = default;
    virtual ~ReturnValue();
    ///@}

    /// Whether the value is a list.
    virtual bool isList() = 0;
    /// The text naming the value's type.
    virtual std::string getReturnType() = 0;
    /// The value's own text form, or the empty text when it has none.
    virtual std::string getString() = 0;
    /// The reflector of the object the value carries, or an empty handle.
    virtual std::shared_ptr<Reflector> getReflector() = 0;

protected:
    /// The type text given at construction, for the derived classes' `getReturnType`.
    const std::string& storedReturnType() const { return returnType_; }

private:
    std::string returnType_;
};

}  // namespace PlexaUnified
