/// @file
/// The holder of a clear text taken out of a plexa::SecureString; wipes it before freeing it.
#pragma once

#include "foundation/Export.h"

namespace plexa {

/// Owns one heap buffer of characters ending in a NUL byte, or nothing. Whenever it lets a
/// buffer go (in take() and on destruction) it first overwrites the buffer's `length` bytes with
/// zeros. Keep one only as long as the clear text is needed.
///
/// ```
///  plexa::SecureStringBuffer clear;
///  secret.getClearText(clear);
///  use(clear.c_str());          // the buffer is wiped when `clear` goes out of scope
/// ```
///
/// Not copyable: one owner per buffer. Not thread-safe: one thread at a time.
class PLEXA_EXPORT SecureStringBuffer {
public:
    /// Holds no data, length 0.
    SecureStringBuffer() noexcept = default;
    /// Wipes and frees the data it holds.
    ~SecureStringBuffer();

    SecureStringBuffer(const SecureStringBuffer&) = delete;
    SecureStringBuffer& operator=(const SecureStringBuffer&) = delete;

    /// Wipes and frees what it held, then takes ownership of `data`, which must have been made
    /// with new char[] and hold `length` characters followed by a NUL byte; answers true.
    /// With a null `data` or a zero `length` it holds nothing afterwards and answers false;
    /// `data` then stays the caller's.
    bool take(char* data, unsigned int length) noexcept;

    /// The data, or an empty text when it holds none or the length is 0. Characters after an
    /// embedded NUL are not seen through this pointer; length() counts them.
    const char* c_str() const noexcept;

    /// Number of characters held, not counting the final NUL.
    unsigned int length() const noexcept { return m_length; }

private:
    void release() noexcept;

    char* m_data = nullptr;
    unsigned int m_length = 0;
};

namespace detail {

/// Test seam: called with each buffer a SecureStringBuffer lets go, after it has been wiped and
/// just before it is freed. nullptr (the default) calls nothing. Not for production use.
using SecureStringBufferReleaseHook = void (*)(const char* data, unsigned int length);
PLEXA_EXPORT void setSecureStringBufferReleaseHookForTesting(
    SecureStringBufferReleaseHook hook) noexcept;

}  // namespace detail

}  // namespace plexa
