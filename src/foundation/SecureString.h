/// @file
/// A text kept encrypted in memory, for secrets such as passwords handed to or by a service.
#pragma once

#include <memory>
#include <string>

#include "foundation/Export.h"
#include "foundation/SecureStringBuffer.h"
#include "foundation/SecureStringData.h"

namespace plexa {

/// Holds its text only encrypted, in a payload shared by all its copies (a payload never changes
/// once made, so sharing is safe). The clear text comes back only into a SecureStringBuffer,
/// which wipes it when it lets it go.
///
/// ```
///  plexa::SecureString password(typed);   // encrypted from here on
///  plexa::SecureStringBuffer clear;
///  password.getClearText(clear);           // clear.c_str() until `clear` is destroyed
/// ```
///
/// Thread-safe for reading: copies of one SecureString, and one SecureString itself, may be
/// opened from several threads at once. Assigning to one object is not thread-safe with reading
/// that same object.
class PLEXA_EXPORT SecureString {
public:
    /// Holds no payload; its clear text reads as empty.
    SecureString() noexcept = default;
    /// A new payload holding `text` (all its bytes, NUL bytes included) encrypted. An empty
    /// text, or a failed encryption, leaves a payload that reads as empty. Throws std::bad_alloc
    /// when memory runs out; nothing else.
    SecureString(const std::string& text);  // NOLINT(google-explicit-constructor)

    /// Copies share the source's payload; a move takes it over.
    ///@{
    SecureString(const SecureString&) = default;
    SecureString(SecureString&&) noexcept = default;
    SecureString& operator=(const SecureString&) = default;
    SecureString& operator=(SecureString&&) noexcept = default;
    ~SecureString() = default;
    ///@}

    /// Puts the clear text into `out`; leaves `out` unchanged when there is none or decryption
    /// fails.
    void getClearText(SecureStringBuffer& out) const;

    /// The shared payload, or null for a default-constructed or moved-from string.
    const SecureStringData* getData() const noexcept { return m_data.get(); }

private:
    std::shared_ptr<SecureStringData> m_data;
};

}  // namespace plexa
