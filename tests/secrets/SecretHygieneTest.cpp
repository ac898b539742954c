// Secret hygiene of the library: no clear secret left in freed memory, and a key page that
// cannot be locked is reported.
//
// This executable replaces the global operator new and delete so that a test can look into
// every block the process frees while it watches.
#include <malloc.h>
#include <string.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/SecureString.h"
#include "foundation/SecureStringBuffer.h"
#include "reflection/FromStringConversions.h"

namespace {

// What the replaced operator delete looks for while `watching` is set.
std::atomic<bool> watching{false};
std::array<const char*, 2> watched{};
std::atomic<int> found{0};

void inspect(void* block) {
    if (block == nullptr || !watching.load(std::memory_order_acquire))
        return;
    const size_t size = malloc_usable_size(block);
    for (const char* text : watched) {
        if (text != nullptr && memmem(block, size, text, strlen(text)) != nullptr)
            found.fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace

void* operator new(size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    inspect(block);
    std::free(block);
}

void operator delete(void* block, size_t) noexcept {
    inspect(block);
    std::free(block);
}

namespace {

namespace from = PlexaUnified::ReflectionTypeConversion::FromStringConversions;

TEST(SecretHygiene, ParsingASecureListLeavesNoClearPieceInFreedMemory) {
    // A piece short enough to sit inside a std::string object, and one long enough to need a
    // heap block of its own.
    const std::string shortSecret = "pin-8251";
    const std::string longSecret = "correct horse battery staple 8251";
    const std::string text = shortSecret + "|" + longSecret + "|" + shortSecret;
    watched = {shortSecret.c_str(), longSecret.c_str()};
    found = 0;
    watching = true;
    auto list = from::parameterTypeStringAsListOfPrimitiveTypeSecureString(text);
    watching = false;
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(found.load(), 0) << "a freed block still held a clear piece";
    plexa::SecureStringBuffer clear;
    (*list)[1].getClearText(clear);
    EXPECT_EQ(std::string(clear.c_str()), longSecret);
}

TEST(SecretHygiene, ASecureListKeepsTheSplitRules) {
    struct Row {
        std::string text;
        std::vector<std::string> pieces;
    };
    const std::vector<Row> rows = {
        {"", {""}},
        {"a", {"a"}},
        {"a||b|", {"a", "", "b", ""}},
        {"|", {"", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto list = from::parameterTypeStringAsListOfPrimitiveTypeSecureString(row.text);
        std::vector<std::string> pieces;
        for (const auto& secret : *list) {
            plexa::SecureStringBuffer clear;
            secret.getClearText(clear);
            pieces.emplace_back(clear.c_str());
        }
        EXPECT_EQ(pieces, row.pieces);
    }
}

TEST(SecretHygiene, AKeyPageThatCannotBeLockedIsReportedOnce) {
    // The key is made once per process: the probe is a process of its own that may not lock
    // memory.
    std::unique_ptr<FILE, int (*)(FILE*)> probe(popen(KEY_LOCK_PROBE, "r"), pclose);
    ASSERT_NE(probe, nullptr);
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, probe.get()) != nullptr;
    const int status = pclose(probe.release());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "the probe could not be kept from locking memory";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "mlock succeeds without the right to lock memory here (sanitizer runtime)";
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(line), "warnings=1 roundtrip=1\n");
}

}  // namespace
