// Make-and-open of secure strings beside a direct EVP loop doing the same cipher work.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "foundation/SecureString.h"
#include "foundation/SecureStringBuffer.h"

namespace {

std::string textOf(std::size_t length) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

// Encrypts a text into a new secure string and opens it again into a wiped buffer.
void BM_SecureStringMakeOpen(benchmark::State& state) {
    const std::string text = textOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const plexa::SecureString secret(text);
        plexa::SecureStringBuffer clear;
        secret.getClearText(clear);
        benchmark::DoNotOptimize(clear.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

const EVP_CIPHER* referenceCipher() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher;
}

// The same work straight on EVP: a fresh random IV, then encrypt and decrypt with one context
// reused across iterations, a cipher fetched once and buffers made once.
void BM_ReferenceEvpMakeOpen(benchmark::State& state) {
    const std::size_t length = static_cast<std::size_t>(state.range(0));
    const std::string text = textOf(length);
    std::vector<unsigned char> cipherText(length + 32);
    std::vector<unsigned char> clear(length + 32);
    unsigned char key[32];
    unsigned char iv[16];
    if (RAND_bytes(key, sizeof key) != 1)
        state.SkipWithError("RAND_bytes failed");
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const EVP_CIPHER* cipher = referenceCipher();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    for (auto _ : state) {
        int n1 = 0;
        int n2 = 0;
        bool ok =
            RAND_bytes(iv, sizeof iv) == 1 &&
            EVP_EncryptInit_ex(ctx, cipher, nullptr, key, iv) == 1 &&
            EVP_EncryptUpdate(ctx, cipherText.data(), &n1, in, static_cast<int>(length)) == 1 &&
            EVP_EncryptFinal_ex(ctx, cipherText.data() + n1, &n2) == 1;
        const int cipherLength = n1 + n2;
        ok = ok && EVP_DecryptInit_ex(ctx, cipher, nullptr, key, iv) == 1 &&
             EVP_DecryptUpdate(ctx, clear.data(), &n1, cipherText.data(), cipherLength) == 1 &&
             EVP_DecryptFinal_ex(ctx, clear.data() + n1, &n2) == 1;
        if (!ok)
            state.SkipWithError("EVP step failed");
        benchmark::DoNotOptimize(clear.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void sizesAndThreads(benchmark::internal::Benchmark* b) {
    for (int threads : {1, 4})
        for (int size : {16, 64, 1024, 8192})
            b->Arg(size)->Threads(threads);
    b->UseRealTime();
}

BENCHMARK(BM_SecureStringMakeOpen)->Apply(sizesAndThreads);
BENCHMARK(BM_ReferenceEvpMakeOpen)->Apply(sizesAndThreads);

}  // namespace

BENCHMARK_MAIN();
