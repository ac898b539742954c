// FutexLock: a mutex kept in one std::atomic<int> word of its owner's, taken and let go inline.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace PlexaUnified {
namespace Processing {

// A lockable view of a lock word (0: free, 1: held, 2: held and maybe waited for), for the
// locks taken once or twice for every task: the task queue's and the services dispatcher's
// task-info lock. Taking a free lock is one compare-and-swap and letting it go one exchange,
// both inline; only a contended lock calls the kernel (a futex wait, and one wake-up when
// let go), as a plain pthread mutex does, with no spinning. Not recursive; no owner check.
// Meets BasicLockable and Lockable, so std::lock_guard and std::unique_lock take it.
//
// The word must outlive every FutexLock over it and start at 0. Thread-safe.
class FutexLock {
public:
    explicit FutexLock(std::atomic<int>& word) noexcept : word_(word) {}

    void lock() noexcept {
        int expected = 0;
        if (!word_.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                           std::memory_order_relaxed))
            lockContended(word_, expected);
    }
    bool try_lock() noexcept {
        int expected = 0;
        return word_.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                             std::memory_order_relaxed);
    }
    void unlock() noexcept {
        if (word_.exchange(0, std::memory_order_release) == 2)
            wakeOne(word_);
    }

private:
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
                  "the futex call needs the lock word to be a plain int");

    static int* address(std::atomic<int>& word) noexcept { return reinterpret_cast<int*>(&word); }

    // Waits until the lock is taken; `seen` is the value the failed swap found. The word is
    // marked 2 by whoever waits, so the holder's unlock knows to wake one waiter; a thread that
    // takes the lock here leaves it at 2, as it cannot tell whether others still wait (one
    // needless wake-up is the price).
    [[gnu::cold, gnu::noinline]] static void lockContended(std::atomic<int>& word,
                                                           int seen) noexcept {
        if (seen != 2)
            seen = word.exchange(2, std::memory_order_acquire);
        while (seen != 0) {
            // Returns at once if the word is no longer 2, on a wake-up, or on a signal.
            ::syscall(SYS_futex, address(word), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
            seen = word.exchange(2, std::memory_order_acquire);
        }
    }
    [[gnu::cold, gnu::noinline]] static void wakeOne(std::atomic<int>& word) noexcept {
        ::syscall(SYS_futex, address(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }

    std::atomic<int>& word_;
};

}  // namespace Processing
}  // namespace PlexaUnified
