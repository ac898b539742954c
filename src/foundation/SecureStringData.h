/// @file
/// The encrypted payload of a plexa::SecureString.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/Export.h"

namespace plexa {

class SecureStringBuffer;

/// A text encrypted with AES-256-CBC under the process's secret key and a random 16-byte
/// initialisation vector of its own. The key is made from OpenSSL's random generator the first
/// time a text is encrypted or decrypted, lives in locked memory that is wiped when the library
/// unloads, and is copied for each operation into a buffer that is wiped when the operation
/// ends. Cipher texts are therefore meaningful only inside the process that made them.
///
/// Every buffer it owns is wiped with zeros over its recorded size before it is freed.
/// Not copyable. A payload is filled once (setText) before it is shared; after that only
/// getClearText() and the accessors are called, and those are thread-safe.
class PLEXA_EXPORT SecureStringData {
public:
    /// Holds no text: empty flag set, no initialisation vector, no cipher text.
    SecureStringData() noexcept = default;
    /// Wipes and frees the initialisation vector and the cipher text.
    ~SecureStringData();

    SecureStringData(const SecureStringData&) = delete;
    SecureStringData& operator=(const SecureStringData&) = delete;

    /// Encrypts the `length` bytes at `text` (NUL bytes included) with a fresh initialisation
    /// vector, replacing what it held. The empty flag ends up set when `length` is 0 and when
    /// encryption fails (no key, random generator or cipher failure, or a text longer than the
    /// cipher takes in one piece, about 2 GiB); in both cases no cipher text is kept.
    /// Throws std::bad_alloc when memory runs out. Not thread-safe: call before sharing.
    void setText(const char* text, std::size_t length);

    /// Decrypts into `out` (all bytes, followed by a NUL). Leaves `out` unchanged when there is
    /// no text or decryption fails. Throws std::bad_alloc when memory runs out. Thread-safe.
    void getClearText(SecureStringBuffer& out) const;

    /// True when it holds no usable text.
    bool isEmpty() const noexcept { return m_empty; }
    /// The initialisation vector (16 bytes once a text is stored), or null.
    const unsigned char* getInitVector() const noexcept { return m_initVector; }
    /// The initialisation vector's length in bytes (0 when none).
    std::uint64_t getInitVectorSize() const noexcept { return m_initVectorSize; }
    /// The cipher text, or null; its length is 0 when no text is stored.
    ///@{
    const unsigned char* getCipherText() const noexcept { return m_cipherText; }
    std::uint64_t getCipherLength() const noexcept { return m_cipherLength; }
    ///@}

private:
    void releaseInitVector() noexcept;
    void releaseCipherText() noexcept;

    bool m_empty = true;
    unsigned char* m_initVector = nullptr;
    std::uint64_t m_initVectorSize = 0;
    unsigned char* m_cipherText = nullptr;
    std::uint64_t m_cipherLength = 0;
};

namespace detail {

/// Test seam: while set, every cipher step of SecureStringData counts as failed, so that the
/// failure paths of encryption and decryption can be observed. Not for production use.
PLEXA_EXPORT void setSecureStringCipherFaultForTesting(bool fail) noexcept;

}  // namespace detail

}  // namespace plexa
