// A text kept encrypted in memory behind a shared payload.
#include "foundation/SecureString.h"

namespace plexa {

SecureString::SecureString(const std::string& text) : m_data(std::make_shared<SecureStringData>()) {
    m_data->setText(text.data(), text.size());
}

void SecureString::getClearText(SecureStringBuffer& out) const {
    if (m_data)
        m_data->getClearText(out);
}

}  // namespace plexa
