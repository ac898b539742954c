// The framework's ten exported instances of TypedReturnValue.
#include "reflection/TypedReturnValue.h"

namespace PlexaUnified {

// Compiles the header's class template here for ten value types, matching its extern template
// declarations one for one, so code that includes the header links to these instances.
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
