// plexa::Condition: generation-counted wake-ups on a POSIX counting semaphore.
#include "foundation/Condition.h"

#include <semaphore.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <thread>

namespace plexa {
namespace {

constexpr std::int64_t kNanosPerMs = 1'000'000;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
// A timed wait sleeps at most this long at a time, so that a step of the wall clock (which
// sem_timedwait measures) delays a time-out by no more than this.
constexpr std::int64_t kMaxSliceNanos = kNanosPerSecond;

std::int64_t clockNanos(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

// Takes one permit, waiting at most timeoutMs (Condition::kInfinite: no limit) on the
// monotonic clock. True when a permit was taken.
bool takePermit(sem_t* sem, unsigned timeoutMs) {
    if (timeoutMs == Condition::kInfinite) {
        while (::sem_wait(sem) != 0) {
            if (errno != EINTR)
                return false;
        }
        return true;
    }
    const std::int64_t deadline =
        clockNanos(CLOCK_MONOTONIC) + static_cast<std::int64_t>(timeoutMs) * kNanosPerMs;
    for (;;) {
        const std::int64_t remaining = deadline - clockNanos(CLOCK_MONOTONIC);
        if (remaining <= 0) {
            while (::sem_trywait(sem) != 0) {
                if (errno != EINTR)
                    return false;
            }
            return true;
        }
        const std::int64_t until =
            clockNanos(CLOCK_REALTIME) + (remaining < kMaxSliceNanos ? remaining : kMaxSliceNanos);
        timespec abs{};
        abs.tv_sec = static_cast<time_t>(until / kNanosPerSecond);
        abs.tv_nsec = static_cast<long>(until % kNanosPerSecond);
        if (::sem_timedwait(sem, &abs) == 0)
            return true;
        if (errno != ETIMEDOUT && errno != EINTR)
            return false;
    }
}

}  // namespace

struct Condition::State {
    sem_t semaphore;
    std::mutex lock;               // guards the three counters
    std::uint32_t waiters = 0;     // threads currently in a wait
    std::uint32_t releases = 0;    // wake-ups granted, not yet consumed
    std::uint32_t generation = 0;  // bumped by every signal or broadcast that releases someone
};

Condition::Condition() {
    auto state = std::make_unique<State>();
    if (::sem_init(&state->semaphore, 0, 0) == 0)
        state_ = std::move(state);
}

Condition::~Condition() {
    if (state_)
        ::sem_destroy(&state_->semaphore);
}

int Condition::signal() {
    if (!state_)
        return -1;
    bool release = false;
    {
        std::lock_guard<std::mutex> lock(state_->lock);
        if (state_->waiters > state_->releases) {
            ++state_->releases;
            ++state_->generation;
            release = true;
        }
    }
    if (release)
        ::sem_post(&state_->semaphore);
    return 0;
}

int Condition::broadcast() {
    if (!state_)
        return -1;
    std::uint32_t count = 0;
    {
        std::lock_guard<std::mutex> lock(state_->lock);
        if (state_->waiters > state_->releases) {
            count = state_->waiters - state_->releases;
            state_->releases = state_->waiters;
            ++state_->generation;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i)
        ::sem_post(&state_->semaphore);
    return 0;
}

int Condition::wait(Mutex& m) {
    return wait(m, kInfinite);
}

int Condition::wait(Mutex& m, unsigned timeoutMs) {
    if (!state_)
        return -1;
    std::uint32_t myGeneration = 0;
    {
        std::lock_guard<std::mutex> lock(state_->lock);
        ++state_->waiters;
        myGeneration = state_->generation;
    }
    m.unlock();
    for (;;) {
        const bool took = takePermit(&state_->semaphore, timeoutMs);
        std::unique_lock<std::mutex> lock(state_->lock);
        if (state_->releases > 0 && state_->generation != myGeneration) {
            // A wake-up given after this wait began: it is ours (also when the semaphore wait
            // timed out at the same moment; its permit is then absorbed by a later wait).
            --state_->releases;
            --state_->waiters;
            lock.unlock();
            m.lock();
            return 0;
        }
        if (!took) {
            // Timed out, and no wake-up is due to this wait.
            --state_->waiters;
            lock.unlock();
            m.lock();
            return 1;
        }
        if (state_->releases > 0) {
            // The permit was meant for an earlier waiter: hand it back and let that one run.
            lock.unlock();
            ::sem_post(&state_->semaphore);
            std::this_thread::yield();
        }
        // Otherwise a stale permit left by a timed-out wait: absorbed; wait again.
    }
}

}  // namespace plexa
