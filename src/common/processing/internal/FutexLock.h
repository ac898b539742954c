// FutexLock: a mutex kept in one std::atomic<int> word of its owner's, taken and let go inline.
#pragma once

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
    // Waits until the lock is taken; `seen` is the value the failed swap found.
    static void lockContended(std::atomic<int>& word, int seen) noexcept;
    static void wakeOne(std::atomic<int>& word) noexcept;

    std::atomic<int>& word_;
};

}  // namespace Processing
}  // namespace PlexaUnified
