// The framework's ten exported instances of TypedReturnValue.
#include "reflection/TypedReturnValue.h"

#include <utility>

#include "reflection/internal/ResultBlocks.h"

namespace PlexaUnified {

template <typename T>
std::shared_ptr<TypedReturnValue<T>> TypedReturnValue<T>::make(std::string returnType, T value) {
    return std::allocate_shared<TypedReturnValue<T>>(
        detail::ResultBlockAllocator<TypedReturnValue<T>>(), std::move(returnType),
        std::move(value));
}

template <typename T>
std::shared_ptr<TypedReturnValue<T>> TypedReturnValue<T>::make(const char* returnType, T value) {
    return std::allocate_shared<TypedReturnValue<T>>(
        detail::ResultBlockAllocator<TypedReturnValue<T>>(), returnType, std::move(value));
}

template class TypedReturnValue<char>;
template class TypedReturnValue<int>;
template class TypedReturnValue<unsigned int>;
template class TypedReturnValue<Long>;
template class TypedReturnValue<float>;
template class TypedReturnValue<bool>;
template class TypedReturnValue<long long>;
template class TypedReturnValue<std::string>;
template class TypedReturnValue<std::wstring>;
template class TypedReturnValue<plexa::SecureString>;

}  // namespace PlexaUnified
