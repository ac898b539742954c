// The encrypted payload of a secure string, and the process key it is encrypted with.
#include "foundation/SecureStringData.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "foundation/Logging.h"
#include "foundation/SecureStringBuffer.h"

namespace plexa {
namespace {

constexpr const char* kFile = "src/foundation/SecureStringData";

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kInitVectorSize = 16;
// Room for the padding: the cipher text is at most one block longer than the clear text.
constexpr std::size_t kCipherSlack = 32;
// The longest text one EVP update takes (its lengths are int).
constexpr std::size_t kMaxTextLength = static_cast<std::size_t>(INT_MAX) - kCipherSlack;

std::atomic<bool> g_cipherFault{false};

bool ok(int evpResult) {
    return evpResult == 1 && !g_cipherFault.load(std::memory_order_relaxed);
}

// The cipher, fetched once, and the process key in a page of its own that is locked in RAM,
// left out of core dumps, and wiped and unmapped when the library unloads.
// Thread-safe: the key is made once, under a lock, and only read afterwards.
class ProcessCipher {
public:
    static ProcessCipher& get() {
        static ProcessCipher instance;
        return instance;
    }

    // The AES-256-CBC implementation, or null when OpenSSL could not provide it.
    const EVP_CIPHER* cipher() const noexcept { return m_cipher; }

    // Copies the key into `out`; answers false when no key could be made.
    bool copyKey(unsigned char* out) {
        if (!m_ready.load(std::memory_order_acquire) && !makeKey())
            return false;
        std::memcpy(out, m_page, kKeySize);
        return true;
    }

    ProcessCipher(const ProcessCipher&) = delete;
    ProcessCipher& operator=(const ProcessCipher&) = delete;

private:
    ProcessCipher() : m_cipher(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr)) { makeKey(); }

    ~ProcessCipher() {
        if (m_page != nullptr) {
            OPENSSL_cleanse(m_page, m_pageSize);
            munlock(m_page, m_pageSize);
            munmap(m_page, m_pageSize);
        }
        EVP_CIPHER_free(m_cipher);
    }

    bool makeKey() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ready.load(std::memory_order_relaxed))
            return true;
        if (m_page == nullptr) {
            const long pageSize = sysconf(_SC_PAGESIZE);
            const std::size_t size = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 4096;
            void* page =
                mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (page == MAP_FAILED)
                return false;
            // Best effort: a locked page stays out of swap; a process without the right to
            // lock memory (RLIMIT_MEMLOCK, CAP_IPC_LOCK) still keeps the key in this page
            // only, and is told once, as the page is made once.
            if (mlock(page, size) != 0) {
                const int error = errno;
                // The logger is fetched here: the key may be made during static initialisation.
                PLEXA_LOG_WARNING(
                    PlexaLogger_getLogger("secure-string"), kFile, "plexa::SecureString",
                    "The secure-string key page could not be locked in memory ("
                        << std::strerror(error) << "); the key may be written to swap");
            }
            madvise(page, size, MADV_DONTDUMP);
            m_page = static_cast<unsigned char*>(page);
            m_pageSize = size;
        }
        if (RAND_bytes(m_page, static_cast<int>(kKeySize)) != 1) {
            OPENSSL_cleanse(m_page, kKeySize);
            return false;
        }
        m_ready.store(true, std::memory_order_release);
        return true;
    }

    EVP_CIPHER* m_cipher;
    std::mutex m_mutex;
    std::atomic<bool> m_ready{false};
    unsigned char* m_page = nullptr;
    std::size_t m_pageSize = 0;
};

// The per-operation copy of the key, wiped when the operation ends.
class KeyCopy {
public:
    KeyCopy() : m_valid(ProcessCipher::get().copyKey(m_bytes)) {}
    ~KeyCopy() { OPENSSL_cleanse(m_bytes, sizeof m_bytes); }
    KeyCopy(const KeyCopy&) = delete;
    KeyCopy& operator=(const KeyCopy&) = delete;

    bool valid() const noexcept { return m_valid; }
    const unsigned char* bytes() const noexcept { return m_bytes; }

private:
    unsigned char m_bytes[kKeySize];
    bool m_valid;
};

// The calling thread's cipher context for one operation. Each thread makes its context once
// (EVP_CIPHER_CTX_new) and frees it when the thread ends (EVP_CIPHER_CTX_free); every operation
// resets it when done, which wipes and frees the key schedule, so no key material stays behind.
// Operations do not nest on one thread.
class CipherContext {
public:
    CipherContext() : m_ctx(threadContext()) {}
    ~CipherContext() {
        if (m_ctx != nullptr)
            EVP_CIPHER_CTX_reset(m_ctx);
    }
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;

    // Null when no context could be made.
    EVP_CIPHER_CTX* get() const noexcept { return m_ctx; }

private:
    struct Owner {
        EVP_CIPHER_CTX* ctx = nullptr;
        ~Owner() { EVP_CIPHER_CTX_free(ctx); }
    };

    static EVP_CIPHER_CTX* threadContext() {
        thread_local Owner owner;
        if (owner.ctx == nullptr)
            owner.ctx = EVP_CIPHER_CTX_new();
        return owner.ctx;
    }

    EVP_CIPHER_CTX* m_ctx;
};

// A heap array (new Byte[]) that is wiped over its whole size before it is freed, unless it has
// been handed over.
template <typename Byte>
class WipedArray {
public:
    explicit WipedArray(std::size_t size) : m_data(new Byte[size]), m_size(size) {}
    ~WipedArray() {
        if (m_data == nullptr)
            return;
        OPENSSL_cleanse(m_data, m_size);
        delete[] m_data;
    }
    WipedArray(const WipedArray&) = delete;
    WipedArray& operator=(const WipedArray&) = delete;

    Byte* get() const noexcept { return m_data; }
    // The same memory as the bytes the cipher reads and writes.
    unsigned char* bytes() const noexcept { return reinterpret_cast<unsigned char*>(m_data); }
    // Hands the array over; the new owner wipes and frees it.
    Byte* release() noexcept {
        Byte* data = m_data;
        m_data = nullptr;
        return data;
    }

private:
    Byte* m_data;
    std::size_t m_size;
};

}  // namespace

SecureStringData::~SecureStringData() {
    releaseInitVector();
    releaseCipherText();
}

void SecureStringData::setText(const char* text, std::size_t length) {
    m_empty = true;  // until a text has been encrypted
    releaseCipherText();
    if (length == 0 || length > kMaxTextLength)
        return;

    KeyCopy key;
    const EVP_CIPHER* cipher = ProcessCipher::get().cipher();
    if (!key.valid() || cipher == nullptr)
        return;

    releaseInitVector();
    m_initVector = new unsigned char[kInitVectorSize];
    m_initVectorSize = kInitVectorSize;
    if (!ok(RAND_bytes(m_initVector, static_cast<int>(kInitVectorSize))))
        return;

    WipedArray<unsigned char> cipherText(length + kCipherSlack);
    CipherContext ctx;
    int updateLength = 0;
    int finalLength = 0;
    if (ctx.get() == nullptr ||
        !ok(EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.bytes(), m_initVector)) ||
        !ok(EVP_EncryptUpdate(ctx.get(), cipherText.get(), &updateLength,
                              reinterpret_cast<const unsigned char*>(text),
                              static_cast<int>(length))) ||
        !ok(EVP_EncryptFinal_ex(ctx.get(), cipherText.get() + updateLength, &finalLength)))
        return;

    m_cipherText = cipherText.release();
    m_cipherLength =
        static_cast<std::uint64_t>(updateLength) + static_cast<std::uint64_t>(finalLength);
    m_empty = false;
}

void SecureStringData::getClearText(SecureStringBuffer& out) const {
    if (m_empty || m_cipherLength == 0)
        return;

    KeyCopy key;
    const EVP_CIPHER* cipher = ProcessCipher::get().cipher();
    if (!key.valid() || cipher == nullptr)
        return;

    // Decrypts straight into the buffer handed out: the clear text is never longer than the
    // cipher text, and the room for the final NUL comes on top.
    const std::size_t cipherLength = static_cast<std::size_t>(m_cipherLength);
    WipedArray<char> clear(cipherLength + 1);
    CipherContext ctx;
    int updateLength = 0;
    int finalLength = 0;
    if (ctx.get() == nullptr ||
        !ok(EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, key.bytes(), m_initVector)) ||
        !ok(EVP_DecryptUpdate(ctx.get(), clear.bytes(), &updateLength, m_cipherText,
                              static_cast<int>(cipherLength))) ||
        !ok(EVP_DecryptFinal_ex(ctx.get(), clear.bytes() + updateLength, &finalLength)))
        return;

    const std::size_t clearLength =
        static_cast<std::size_t>(updateLength) + static_cast<std::size_t>(finalLength);
    // The buffer only wipes its first clearLength bytes when it lets them go: clear what the
    // decryption left behind them (the padding) now.
    OPENSSL_cleanse(clear.get() + clearLength, cipherLength + 1 - clearLength);
    if (out.take(clear.get(), static_cast<unsigned int>(clearLength)))
        clear.release();
}

void SecureStringData::releaseInitVector() noexcept {
    if (m_initVector == nullptr)
        return;
    OPENSSL_cleanse(m_initVector, m_initVectorSize);
    delete[] m_initVector;
    m_initVector = nullptr;
    m_initVectorSize = 0;
}

void SecureStringData::releaseCipherText() noexcept {
    if (m_cipherText != nullptr) {
        OPENSSL_cleanse(m_cipherText, m_cipherLength);
        delete[] m_cipherText;
    }
    m_cipherText = nullptr;
    m_cipherLength = 0;
}

namespace detail {

void setSecureStringCipherFaultForTesting(bool fail) noexcept {
    g_cipherFault.store(fail, std::memory_order_relaxed);
}

}  // namespace detail

}  // namespace plexa
