// The framework's twenty exported instances of ActualParameter.
#include "reflection/ActualParameter.h"

namespace PlexaUnified {

// Emits the member functions and type information of ActualParameter for the built-in value types.
// The header declares the same list as extern templates, so code including it relies on these
// definitions when linking; a type added to or removed from one list needs the same change in the
// other.
template class ActualParameter<char>;
template class ActualParameter<int>;
template class ActualParameter<unsigned int>;
template class ActualParameter<Long>;
template class ActualParameter<float>;
template class ActualParameter<bool>;
template class ActualParameter<long long>;
template class ActualParameter<std::string>;
template class ActualParameter<std::wstring>;
template class ActualParameter<plexa::SecureString>;
// From here on the value is a shared handle, so copying a parameter or reading its value shares
// the vector instead of duplicating the elements.
template class ActualParameter<std::shared_ptr<std::vector<char>>>;
template class ActualParameter<std::shared_ptr<std::vector<int>>>;
template class ActualParameter<std::shared_ptr<std::vector<unsigned int>>>;
template class ActualParameter<std::shared_ptr<std::vector<Long>>>;
template class ActualParameter<std::shared_ptr<std::vector<float>>>;
template class ActualParameter<std::shared_ptr<std::vector<bool>>>;
template class ActualParameter<std::shared_ptr<std::vector<long long>>>;
template class ActualParameter<std::shared_ptr<std::vector<std::string>>>;
template class ActualParameter<std::shared_ptr<std::vector<std::wstring>>>;
template class ActualParameter<std::shared_ptr<std::vector<plexa::SecureString>>>;

}  // namespace PlexaUnified
