/// @file
/// The return value carrying one scalar value.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/Export.h"
#include "foundation/SecureString.h"
#include "reflection/Long.h"
#include "reflection/NonListReturnValue.h"
#include "reflection/ResultBlockAllocator.h"

namespace PlexaUnified {

/// A non-list `ReturnValue` holding a value of type `T`.
///
/// The framework compiles and exports the instances for the ten scalar value types (`char`,
/// `int`, `unsigned int`, `Long` (the type name "long"), `float`, `bool`, `long long`,
/// `std::string`, `std::wstring`, `plexa::SecureString`), so a value made in a plug-in is
/// recognised by the framework's dynamic type tests and the reverse. It has no text of its own
/// (`getString()` is empty) and carries no object: its text form is made from its dynamic type and
/// value by `GetReturnValueAsString`.
///
/// ```
///  return TypedReturnValue<int>::make("int", 42);  // or std::make_shared<TypedReturnValue<int>>
/// ```
///
/// `make` is the cheaper way for code that makes a result per call: the value and its reference
/// counts live in one block the framework recycles per thread, so a call that makes and releases
/// its result on one thread takes nothing from the general allocator.
///
/// Thread-safety: immutable after construction; may be read from any thread.
template <typename T>
class PLEXA_EXPORT TypedReturnValue : public NonListReturnValue {
public:
    /// Stores the type text and the value.
    TypedReturnValue(std::string returnType, T value);
    /// The same, with the type text made in place from a literal.
    TypedReturnValue(const char* returnType, T value);
    /// The same, from a type text with its length.
    TypedReturnValue(std::string_view returnType, T value);
    /// Copyable and movable.
    ///@{
    TypedReturnValue(const TypedReturnValue&) = default;
    TypedReturnValue& operator=(const TypedReturnValue&) = default;
    TypedReturnValue(TypedReturnValue&&) = default;
    TypedReturnValue& operator=(TypedReturnValue&&) = default;
    ~TypedReturnValue() override;
    ///@}

    /// A new value, as `std::make_shared<TypedReturnValue<T>>(returnType, value)` makes it, in a
    /// recycled block; the handle may be copied and released on any thread like any other.
    /// Inline, so the calling code builds the result itself: like a `make_shared` block, the
    /// result's reference-count block belongs to that code's library, so release the result
    /// before that library is unloaded. Thread-safe.
    ///@{
    static std::shared_ptr<TypedReturnValue> make(std::string returnType, T value);
    static std::shared_ptr<TypedReturnValue> make(const char* returnType, T value);
    static std::shared_ptr<TypedReturnValue> make(std::string_view returnType, T value);
    ///@}

    /// The type text given at construction.
    std::string getReturnType() override;
    /// The empty text.
    std::string getString() override;
    /// An empty handle.
    std::shared_ptr<Reflector> getReflector() override;

    /// A copy of the value.
    T getReturnValue() const;

private:
    T value_;
};

/// The constructors are inline, so that code making a result builds it without a call into the
/// framework library; the library still exports the instances it compiles.
template <typename T>
inline TypedReturnValue<T>::TypedReturnValue(std::string returnType, T value)
    : NonListReturnValue(std::move(returnType)), value_(std::move(value)) {}

/// A null pointer stores the empty text, as NonListReturnValue(const char*) does.
template <typename T>
inline TypedReturnValue<T>::TypedReturnValue(const char* returnType, T value)
    : NonListReturnValue(returnType ? std::string_view(returnType) : std::string_view()),
      value_(std::move(value)) {}

template <typename T>
inline TypedReturnValue<T>::TypedReturnValue(std::string_view returnType, T value)
    : NonListReturnValue(returnType), value_(std::move(value)) {}

template <typename T>
inline TypedReturnValue<T>::~TypedReturnValue() = default;

/// Inline as well: the caller builds the result in the recycled block itself.
template <typename T>
inline std::shared_ptr<TypedReturnValue<T>> TypedReturnValue<T>::make(std::string returnType,
                                                                      T value) {
    return std::allocate_shared<TypedReturnValue<T>>(
        detail::ResultBlockAllocator<TypedReturnValue<T>>(), std::move(returnType),
        std::move(value));
}

template <typename T>
inline std::shared_ptr<TypedReturnValue<T>> TypedReturnValue<T>::make(const char* returnType,
                                                                      T value) {
    return std::allocate_shared<TypedReturnValue<T>>(
        detail::ResultBlockAllocator<TypedReturnValue<T>>(), returnType, std::move(value));
}

template <typename T>
inline std::shared_ptr<TypedReturnValue<T>> TypedReturnValue<T>::make(std::string_view returnType,
                                                                      T value) {
    return std::allocate_shared<TypedReturnValue<T>>(
        detail::ResultBlockAllocator<TypedReturnValue<T>>(), returnType, std::move(value));
}

template <typename T>
std::string TypedReturnValue<T>::getReturnType() {
    return storedReturnType();
}

template <typename T>
std::string TypedReturnValue<T>::getString() {
    return std::string();
}

template <typename T>
std::shared_ptr<Reflector> TypedReturnValue<T>::getReflector() {
    return {};
}

template <typename T>
T TypedReturnValue<T>::getReturnValue() const {
    return value_;
}

/// The ten scalar instances live in the framework library.
extern template class TypedReturnValue<char>;
extern template class TypedReturnValue<int>;
extern template class TypedReturnValue<unsigned int>;
extern template class TypedReturnValue<Long>;
extern template class TypedReturnValue<float>;
extern template class TypedReturnValue<bool>;
extern template class TypedReturnValue<long long>;
extern template class TypedReturnValue<std::string>;
extern template class TypedReturnValue<std::wstring>;
extern template class TypedReturnValue<plexa::SecureString>;

}  // namespace PlexaUnified
