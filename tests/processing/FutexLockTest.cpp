// Tests of PlexaUnified::Processing::FutexLock: exclusion, waiters in the kernel woken, try_lock.
#include "common/processing/internal/FutexLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "HangGuard.h"

namespace {

using PlexaUnified::Processing::FutexLock;

// Threads that find the lock held wait in the kernel (the word reads 2); every one of them is
// woken in turn, and no two are ever inside at once. A lost wake-up hangs the joins; a broken
// exclusion shows in the overlap flag and the plain counter (and to the thread sanitizer).
TEST(FutexLock, ExcludesAndWakesEveryWaiter) {
    std::atomic<int> word{0};
    FutexLock lock(word);
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    long long counter = 0;  // guarded by the lock only
    std::atomic<bool> inside{false};
    std::atomic<int> overlaps{0};

    lock.lock();
    EXPECT_EQ(word.load(), 1);
    EXPECT_FALSE(lock.try_lock());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard<FutexLock> guard(lock);
                if (inside.exchange(true))
                    overlaps.fetch_add(1);
                ++counter;
                inside.store(false);
            }
        });
    }
    // Held here until some thread has marked itself a waiter.
    const auto deadline = std::chrono::steady_clock::now() + plexatest::kHangGuard;
    while (word.load() != 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(word.load(), 2);
    ++counter;
    lock.unlock();
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, 1LL + kThreads * kRounds);
    EXPECT_EQ(word.load(), 0);
    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());  // not recursive
    lock.unlock();
    EXPECT_EQ(word.load(), 0);
}

}  // namespace
