// The wiped holder of a clear text.
#include "foundation/SecureStringBuffer.h"

#include <atomic>

#include <openssl/crypto.h>

namespace plexa {
namespace {

// Holds one heap buffer at a time; both replacement and destruction go through release(), which
// wipes it, shows it to the optional hook, then frees it.
std::atomic<detail::SecureStringBufferReleaseHook> g_releaseHook{nullptr};

}  // namespace

SecureStringBuffer::~SecureStringBuffer() {
    release();
}

bool SecureStringBuffer::take(char* data, unsigned int length) noexcept {
    // Frees the old buffer first, so data must not be the one already held.
    release();
    if (data == nullptr || length == 0)
        return false;
    m_data = data;
    m_length = length;
    return true;
}

const char* SecureStringBuffer::c_str() const noexcept {
    return m_data != nullptr && m_length != 0 ? m_data : "";
}

void SecureStringBuffer::release() noexcept {
    if (m_data == nullptr)
        return;
    // A plain memset just before delete[] could be optimised away; this call is not.
    OPENSSL_cleanse(m_data, m_length);
    if (auto hook = g_releaseHook.load(std::memory_order_acquire))
        hook(m_data, m_length);
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
}

namespace detail {

void setSecureStringBufferReleaseHookForTesting(SecureStringBufferReleaseHook hook) noexcept {
    g_releaseHook.store(hook, std::memory_order_release);
}

}  // namespace detail

}  // namespace plexa
