// FutexLock's kernel paths.
#include "common/processing/internal/FutexLock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace PlexaUnified {
namespace Processing {
namespace {

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the futex call needs the lock word to be a plain int");

int* address(std::atomic<int>& word) noexcept {
    return reinterpret_cast<int*>(&word);
}

}  // namespace

void FutexLock::lockContended(std::atomic<int>& word, int seen) noexcept {
    // Marked 2 by whoever waits, so the holder's unlock knows to wake one waiter. A thread
    // that takes the lock here leaves it at 2: it cannot tell whether others still wait, and
    // one needless wake-up is the price.
    if (seen != 2)
        seen = word.exchange(2, std::memory_order_acquire);
    while (seen != 0) {
        // Returns at once if the word is no longer 2, on a wake-up, or on a signal.
        ::syscall(SYS_futex, address(word), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
        seen = word.exchange(2, std::memory_order_acquire);
    }
}

void FutexLock::wakeOne(std::atomic<int>& word) noexcept {
    ::syscall(SYS_futex, address(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace Processing
}  // namespace PlexaUnified
