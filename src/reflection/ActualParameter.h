/// @file
/// A reflected-call argument with a value of one value type.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/Export.h"
#include "foundation/SecureString.h"
#include "reflection/FormalParameter.h"
#include "reflection/Long.h"

namespace PlexaUnified {

/// A `FormalParameter` holding a value of type `T`.
///
/// The framework makes these for the twenty built-in value types (the scalars `char`, `int`,
/// `unsigned int`, `Long` (the type name "long"), `float`, `bool`, `long long`, `std::string`,
/// `std::wstring`, `plexa::SecureString`, and a `std::shared_ptr<std::vector<...>>` of each);
/// those twenty instances are compiled and exported once by the framework, so a parameter made in
/// a plug-in and one made by the framework are the same class and a dynamic cast recognises either
/// on both sides of the library boundary. Plug-ins may instantiate it for their own types.
///
/// ```
///  auto p = std::make_shared<ActualParameter<int>>("int", "count", 5);
///  if (auto i = std::dynamic_pointer_cast<ActualParameter<int>>(formal))
///  use(i->getParameterValue());
/// ```
///
/// Copies copy the texts and the value; for the list types the value is a shared handle, so copies
/// share one vector. Thread-safety: immutable after construction; may be read from any thread.
template <typename T>
class PLEXA_EXPORT ActualParameter : public FormalParameter {
public:
    /// The type of the value held.
    using ValueType = T;

    /// Stores the type text, the name and the value.
    ActualParameter(const std::string& type, const std::string& name, T value);
    /// Copyable and movable.
    ///@{
    ActualParameter(const ActualParameter&) = default;
    ActualParameter& operator=(const ActualParameter&) = default;
    ActualParameter(ActualParameter&&) = default;
    ActualParameter& operator=(ActualParameter&&) = default;
    ~ActualParameter() override;
    ///@}

    /// A copy of the value.
    T getParameterValue() const;

private:
    T value_;
};

template <typename T>
ActualParameter<T>::ActualParameter(const std::string& type, const std::string& name, T value)
    : FormalParameter(type, name), value_(std::move(value)) {}

template <typename T>
ActualParameter<T>::~ActualParameter() = default;

/// Inline, so a read of the value costs no call into the library (which still exports it).
template <typename T>
inline T ActualParameter<T>::getParameterValue() const {
    return value_;
}

/// `parameter` as an ActualParameter\<T>, or nullptr when it is not one (or is null): the same
/// answer as dynamic_cast\<const ActualParameter\<T>*>, cheaper for the usual case of a parameter
/// of exactly that class, which one type-identity comparison settles; anything else (a class
/// derived from it, another type) takes the dynamic cast.
template <typename T>
const ActualParameter<T>* actualParameterCast(const FormalParameter* parameter) {
    if (parameter == nullptr)
        return nullptr;
    if (typeid(*parameter) == typeid(ActualParameter<T>))
        return static_cast<const ActualParameter<T>*>(parameter);
    return dynamic_cast<const ActualParameter<T>*>(parameter);
}

/// The twenty built-in instances live in the framework library.
extern template class ActualParameter<char>;
extern template class ActualParameter<int>;
extern template class ActualParameter<unsigned int>;
extern template class ActualParameter<Long>;
extern template class ActualParameter<float>;
extern template class ActualParameter<bool>;
extern template class ActualParameter<long long>;
extern template class ActualParameter<std::string>;
extern template class ActualParameter<std::wstring>;
extern template class ActualParameter<plexa::SecureString>;
extern template class ActualParameter<std::shared_ptr<std::vector<char>>>;
extern template class ActualParameter<std::shared_ptr<std::vector<int>>>;
extern template class ActualParameter<std::shared_ptr<std::vector<unsigned int>>>;
extern template class ActualParameter<std::shared_ptr<std::vector<Long>>>;
extern template class ActualParameter<std::shared_ptr<std::vector<float>>>;
extern template class ActualParameter<std::shared_ptr<std::vector<bool>>>;
extern template class ActualParameter<std::shared_ptr<std::vector<long long>>>;
extern template class ActualParameter<std::shared_ptr<std::vector<std::string>>>;
extern template class ActualParameter<std::shared_ptr<std::vector<std::wstring>>>;
extern template class ActualParameter<std::shared_ptr<std::vector<plexa::SecureString>>>;

}  // namespace PlexaUnified
