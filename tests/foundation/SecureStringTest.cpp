// Tests of the secure string, its encrypted payload and the wiped clear-text buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "foundation/SecureString.h"
#include "foundation/SecureStringBuffer.h"
#include "foundation/SecureStringData.h"

namespace {

// Checks that text put into a SecureString comes back unchanged while its payload shows only
// padded cipher text, and that a clear-text buffer zeroes its memory before freeing it. Many tests
// go through clearTextOf(), which opens the secret into a fresh buffer and copies by length, so
// embedded NULs survive. The two fixtures use hooks set through free functions, which outlast a
// single test, so TearDown() switches them off again.
std::string clearTextOf(const plexa::SecureString& secret) {
    plexa::SecureStringBuffer buffer;
    secret.getClearText(buffer);
    return std::string(buffer.c_str(), buffer.length());
}

// Repeats a to z, so the content follows from the length alone: patternText(28) ends in "ab",
// because indexes 26 and 27 start the alphabet again.
std::string patternText(std::size_t length) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

TEST(SecureString, RoundTripsTextsOfEveryLength) {
    // The lengths lie around the 16-byte cipher block: 15 bytes fill one block with their padding,
    // 16 bytes need a second block (32 bytes), and 1000 bytes give 62 + 1 blocks, or 1008 bytes.
    // The explicit sizes keep NUL bytes at which a plain C string would end.
    const std::vector<std::string> texts = {"",
                                            "x",
                                            patternText(15),
                                            patternText(16),
                                            patternText(1000),
                                            std::string("pass\0word\0", 10),
                                            std::string("\xff\x80\x01", 3)};
    for (const std::string& text : texts) {
        SCOPED_TRACE("length " + std::to_string(text.size()));
        const plexa::SecureString secret(text);
        EXPECT_EQ(clearTextOf(secret), text);

        const plexa::SecureStringData* data = secret.getData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->isEmpty(), text.empty());
        if (text.empty()) {
            EXPECT_EQ(data->getCipherLength(), 0u);
            EXPECT_EQ(data->getCipherText(), nullptr);
            continue;
        }
        // AES-CBC with padding: always at least one byte and at most one block of padding.
        EXPECT_EQ(data->getCipherLength(), (text.size() / 16 + 1) * 16);
        EXPECT_EQ(data->getInitVectorSize(), 16u);
        const std::string cipher(reinterpret_cast<const char*>(data->getCipherText()),
                                 data->getCipherLength());
        // Short texts are left out because they can turn up in cipher text by chance: a single
        // byte matches somewhere in 16 random bytes about 6 times in 100.
        if (text.size() >= 8) {
            EXPECT_EQ(cipher.find(text.substr(0, 8)), std::string::npos);
        }
    }
}

TEST(SecureString, EmbeddedNulEndsTheCStringButNotTheClearText) {
    const plexa::SecureString secret(std::string("ab\0cd", 5));
    plexa::SecureStringBuffer buffer;
    secret.getClearText(buffer);
    EXPECT_EQ(buffer.length(), 5u);
    EXPECT_STREQ(buffer.c_str(), "ab");
    // Six bytes are compared: the five of the text and the NUL that ends the literal. EXPECT_STREQ
    // above stops at the first NUL and can't see "cd".
    EXPECT_EQ(std::memcmp(buffer.c_str(), "ab\0cd", 6), 0);  // NUL-terminated after all bytes
}

TEST(SecureString, SameTextGivesDifferentCipherTexts) {
    const std::string text = "correct horse battery staple";
    const plexa::SecureString first(text);
    const plexa::SecureString second(text);
    const plexa::SecureStringData* a = first.getData();
    const plexa::SecureStringData* b = second.getData();
    // Has to hold before the cipher texts are compared, since that memcmp reads the length of `a`
    // from both payloads.
    ASSERT_EQ(a->getCipherLength(), b->getCipherLength());
    // With one key and one text, CBC gives different cipher texts only if the init vectors differ.
    EXPECT_NE(std::memcmp(a->getInitVector(), b->getInitVector(), 16), 0);
    EXPECT_NE(std::memcmp(a->getCipherText(), b->getCipherText(), a->getCipherLength()), 0);
    EXPECT_EQ(clearTextOf(first), text);
    EXPECT_EQ(clearTextOf(second), text);
}

TEST(SecureString, CopiesShareThePayloadAndMovesTakeItOver) {
    plexa::SecureString source(std::string("secret"));
    // Kept only to compare addresses; the payload itself belongs to the secure strings.
    const plexa::SecureStringData* payload = source.getData();

    const plexa::SecureString copy(source);
    plexa::SecureString assigned(std::string("other"));
    assigned = source;
    EXPECT_EQ(copy.getData(), payload);
    EXPECT_EQ(assigned.getData(), payload);

    plexa::SecureString moved(std::move(source));
    EXPECT_EQ(moved.getData(), payload);
    EXPECT_EQ(source.getData(), nullptr);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(clearTextOf(source), "");    // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(clearTextOf(moved), "secret");
    EXPECT_EQ(clearTextOf(copy), "secret");

    const plexa::SecureString none;
    EXPECT_EQ(none.getData(), nullptr);
    EXPECT_EQ(clearTextOf(none), "");
}

TEST(SecureString, NoClearTextLeavesTheBufferUnchanged) {
    plexa::SecureStringBuffer buffer;
    char* previous = new char[5];
    std::memcpy(previous, "prev", 5);
    // The length leaves out the final NUL. After a successful take() the buffer owns the array, so
    // the test must not delete it.
    ASSERT_TRUE(buffer.take(previous, 4));
    // Neither an empty text nor a string without a payload replaces what the buffer holds, so a
    // caller that reuses a buffer can't tell "no text" from the previous text.
    plexa::SecureString(std::string()).getClearText(buffer);
    plexa::SecureString().getClearText(buffer);
    EXPECT_STREQ(buffer.c_str(), "prev");
}

// Released buffers as seen by the release hook: their address and contents just before free.
struct Released {
    // For comparing addresses only: the memory is freed after the hook returns and must not be
    // read through this pointer.
    const char* data;
    std::string bytes;
};
// The hook is a plain function that can't capture anything, so it reaches the list through this
// static. The list has no lock: while the hook is set, buffers may be released on one thread at a
// time only.
std::vector<Released>& released() {
    static std::vector<Released> list;
    return list;
}
// `length` doesn't count the final NUL, so "hunter2" arrives with 7 and is recorded as 8 bytes.
// The copy has to be made here, while the memory still exists.
void recordRelease(const char* data, unsigned int length) {
    released().push_back({data, std::string(data, length + 1)});  // the final NUL too
}

class SecureStringBufferWipe : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives each test, so entries of an earlier one would spoil the counts.
        released().clear();
        plexa::detail::setSecureStringBufferReleaseHookForTesting(&recordRelease);
    }
    void TearDown() override { plexa::detail::setSecureStringBufferReleaseHookForTesting(nullptr); }

    // The array comes from new[] because a buffer that accepts it also frees it; the tests never
    // delete it themselves.
    static char* copyOf(const char* text) {
        char* data = new char[std::strlen(text) + 1];
        std::strcpy(data, text);
        return data;
    }
};

TEST_F(SecureStringBufferWipe, WipesOnDestructionAndOnTake) {
    char* first = copyOf("hunter2");
    char* second = copyOf("swordfish");
    {
        plexa::SecureStringBuffer buffer;
        ASSERT_TRUE(buffer.take(first, 7));
        EXPECT_STREQ(buffer.c_str(), "hunter2");
        ASSERT_TRUE(buffer.take(second, 9));  // lets `first` go
        ASSERT_EQ(released().size(), 1u);
        EXPECT_EQ(released()[0].data, first);
        EXPECT_EQ(released()[0].bytes, std::string(8, '\0'));
        EXPECT_STREQ(buffer.c_str(), "swordfish");
    }
    ASSERT_EQ(released().size(), 2u);
    EXPECT_EQ(released()[1].data, second);
    EXPECT_EQ(released()[1].bytes, std::string(10, '\0'));
}

TEST_F(SecureStringBufferWipe, WipesTheClearTextOfASecureString) {
    {
        plexa::SecureStringBuffer buffer;
        plexa::SecureString(std::string("top\0secret", 10)).getClearText(buffer);
        ASSERT_EQ(buffer.length(), 10u);
    }
    ASSERT_EQ(released().size(), 1u);
    // Eleven zero bytes: the ten of the text, including those after the embedded NUL, and the
    // terminator.
    EXPECT_EQ(released()[0].bytes, std::string(11, '\0'));
}

TEST_F(SecureStringBufferWipe, NullOrEmptyDataHoldsNothing) {
    plexa::SecureStringBuffer buffer;
    EXPECT_STREQ(buffer.c_str(), "");
    EXPECT_EQ(buffer.length(), 0u);
    ASSERT_TRUE(buffer.take(copyOf("held"), 4));

    // A refused take() still lets go of the earlier contents, so false doesn't mean that the
    // buffer is unchanged.
    EXPECT_FALSE(buffer.take(nullptr, 4));
    EXPECT_EQ(released().size(), 1u);  // what it held was wiped and freed
    EXPECT_STREQ(buffer.c_str(), "");
    EXPECT_EQ(buffer.length(), 0u);

    // On the stack on purpose of the check: freeing it would be an error. With length 0 even a
    // valid pointer is refused, and the false result tells the caller that it still owns the
    // array.
    char empty[1] = {'\0'};
    EXPECT_FALSE(buffer.take(empty, 0));  // stays the caller's: never freed
    EXPECT_STREQ(buffer.c_str(), "");
    EXPECT_EQ(released().size(), 1u);
}

class SecureStringCipherFault : public ::testing::Test {
protected:
    void TearDown() override { plexa::detail::setSecureStringCipherFaultForTesting(false); }
};

TEST_F(SecureStringCipherFault, FailedEncryptionKeepsNoCipherText) {
    plexa::detail::setSecureStringCipherFaultForTesting(true);
    const plexa::SecureString secret(std::string("secret"));
    // Switched off before the checks, so that clearTextOf() runs with a working cipher and its
    // empty result comes from the missing cipher text, not from a second failure.
    plexa::detail::setSecureStringCipherFaultForTesting(false);

    // The payload object exists even after a failed encryption, unlike in a default-constructed
    // string, where getData() is null.
    EXPECT_TRUE(secret.getData()->isEmpty());
    EXPECT_EQ(secret.getData()->getCipherLength(), 0u);
    EXPECT_EQ(secret.getData()->getCipherText(), nullptr);
    EXPECT_EQ(clearTextOf(secret), "");
}

TEST_F(SecureStringCipherFault, FailedDecryptionLeavesTheBufferUnchanged) {
    const plexa::SecureString secret(std::string("secret"));
    plexa::SecureStringBuffer buffer;
    // Set only after `secret` was built, so its encryption succeeded and just the decryption
    // fails.
    plexa::detail::setSecureStringCipherFaultForTesting(true);
    secret.getClearText(buffer);
    EXPECT_STREQ(buffer.c_str(), "");
    EXPECT_EQ(buffer.length(), 0u);
    plexa::detail::setSecureStringCipherFaultForTesting(false);
    // The same secret opens now, which shows that the failed attempt left its payload intact.
    secret.getClearText(buffer);
    EXPECT_STREQ(buffer.c_str(), "secret");
}

// Threads make, copy and open secure strings at once, starting together so that the first use
// of the process key and cipher happens concurrently too.
TEST(SecureString, MakeAndOpenFromSeveralThreads) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    // The count must equal the number of workers: the latch opens at the eighth arrival, and with
    // fewer the others would wait for ever. std::launch::async matters for the same reason, as a
    // deferred task would never arrive.
    std::latch start(kThreads);
    const plexa::SecureString shared(std::string("shared secret"));
    std::atomic<int> mismatches{0};
    std::vector<std::future<void>> done;
    for (int t = 0; t < kThreads; ++t) {
        done.push_back(std::async(std::launch::async, [&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                // Gives lengths from 0 (thread 0, round 0) to 7 * 37 + 199 = 458, so the threads
                // work on different sizes in the same round, including the empty text.
                const std::string text = patternText(static_cast<std::size_t>(t * 37 + round));
                const plexa::SecureString mine(text);
                const plexa::SecureString copy = mine;
                if (clearTextOf(copy) != text)
                    ++mismatches;
                if (clearTextOf(shared) != "shared secret")
                    ++mismatches;
            }
        }));
    }
    for (auto& future : done) {
        if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "a worker did not finish within 30 s";
            std::abort();  // fail instead of hanging in the futures' destructors
        }
    }
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
