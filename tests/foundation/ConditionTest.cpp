// Tests of plexa::Condition: who a signal or broadcast wakes, and timed waits.
#include "foundation/Condition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "HangGuard.h"
#include "foundation/Mutex.h"
#include "foundation/ScopedLock.h"

namespace {

using plexatest::eventually;
using plexatest::kHangGuard;

// Threads that wait on one condition. Each thread registers (under the mutex) just before it
// calls wait(), so once `entered` is seen under the mutex, that thread is inside wait().
class Waiters {
public:
    Waiters(plexa::Condition& condition, plexa::Mutex& mutex)
        : condition_(condition), mutex_(mutex) {}
    ~Waiters() {
        for (auto& f : results_)
            f.wait_for(kHangGuard);
    }

    void start(int count, unsigned timeoutMs = plexa::Condition::kInfinite) {
        for (int i = 0; i < count; ++i) {
            results_.push_back(std::async(std::launch::async, [this, timeoutMs] {
                plexa::ScopedLock lock(mutex_);
                ++entered_;
                const int result = condition_.wait(mutex_, timeoutMs);
                ++returned_;
                return result;
            }));
        }
    }
    // True once `count` threads are inside wait() (false if that never happens).
    bool allWaiting(int count) {
        return eventually([&] {
            plexa::ScopedLock lock(mutex_);
            return entered_ == count;
        });
    }
    bool returned(int count) {
        return eventually([&] {
            plexa::ScopedLock lock(mutex_);
            return returned_ == count;
        });
    }
    int returnedNow() {
        plexa::ScopedLock lock(mutex_);
        return returned_;
    }
    std::vector<int> results() {
        std::vector<int> out;
        for (auto& f : results_) {
            if (f.wait_for(kHangGuard) != std::future_status::ready) {
                ADD_FAILURE() << "waiter hung";
                out.push_back(-2);
                continue;
            }
            out.push_back(f.get());
        }
        results_.clear();
        return out;
    }

private:
    plexa::Condition& condition_;
    plexa::Mutex& mutex_;
    int entered_ = 0;
    int returned_ = 0;
    std::vector<std::future<int>> results_;
};

TEST(Condition, SignalWakesOneWaiterAndBroadcastTheOther) {
    plexa::Condition condition;
    plexa::Mutex mutex;
    Waiters waiters(condition, mutex);
    waiters.start(2);
    ASSERT_TRUE(waiters.allWaiting(2));

    EXPECT_EQ(condition.signal(), 0);
    ASSERT_TRUE(waiters.returned(1));
    EXPECT_EQ(waiters.returnedNow(), 1);

    EXPECT_EQ(condition.broadcast(), 0);
    ASSERT_TRUE(waiters.returned(2));
    EXPECT_EQ(waiters.results(), (std::vector<int>{0, 0}));
}

// With two timed waiters, one signal wakes exactly one; the other runs into its time-out.
TEST(Condition, SignalWakesExactlyOneOfTwoTimedWaiters) {
    plexa::Condition condition;
    plexa::Mutex mutex;
    Waiters waiters(condition, mutex);
    waiters.start(2, 1000);  // long enough that the signal surely comes first
    ASSERT_TRUE(waiters.allWaiting(2));
    condition.signal();
    auto results = waiters.results();
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int>{0, 1}));
}

TEST(Condition, SignalWithoutWaiterWakesNobodyLater) {
    plexa::Condition condition;
    plexa::Mutex mutex;
    EXPECT_EQ(condition.signal(), 0);
    EXPECT_EQ(condition.broadcast(), 0);
    plexa::ScopedLock lock(mutex);
    EXPECT_EQ(condition.wait(mutex, 0), 1);
    EXPECT_EQ(condition.wait(mutex, 30), 1);
}

TEST(Condition, WaiterThatStartsAfterABroadcastIsNotReleasedByIt) {
    plexa::Condition condition;
    plexa::Mutex mutex;
    Waiters waiters(condition, mutex);
    waiters.start(3);
    ASSERT_TRUE(waiters.allWaiting(3));
    {
        // Holding the mutex keeps the released waiters from returning while this thread waits.
        plexa::ScopedLock lock(mutex);
        EXPECT_EQ(condition.broadcast(), 0);
        EXPECT_EQ(condition.wait(mutex, 50), 1);
    }
    EXPECT_EQ(waiters.results(), (std::vector<int>{0, 0, 0}));
}

TEST(Condition, TimedWaitZeroReturnsOneWithTheMutexHeldAgain) {
    plexa::Condition condition;
    plexa::Mutex mutex;
    mutex.lock();
    EXPECT_EQ(condition.wait(mutex, 0), 1);
    const bool heldByUs = !std::async(std::launch::async, [&] {
                               if (!mutex.tryLock())
                                   return false;
                               mutex.unlock();
                               return true;
                           }).get();
    EXPECT_TRUE(heldByUs);
    mutex.unlock();
}

// Many rounds of signal against timed-out waits: no wake-up is lost or given twice.
TEST(Condition, EverySignalToAWaiterIsConsumedOnce) {
    plexa::Condition condition;
    plexa::Mutex mutex;
    int permits = 0;  // guarded by mutex
    int consumed = 0;
    constexpr int kRounds = 2000;
    std::thread consumer([&] {
        plexa::ScopedLock lock(mutex);
        while (consumed < kRounds) {
            while (permits == 0) {
                if (condition.wait(mutex, 1) == -1) {
                    ADD_FAILURE() << "the condition became unusable";
                    return;
                }
            }
            --permits;
            ++consumed;
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        plexa::ScopedLock lock(mutex);
        ++permits;
        condition.signal();
    }
    ASSERT_TRUE(eventually([&] {
        plexa::ScopedLock lock(mutex);
        return consumed == kRounds;
    }));
    consumer.join();
}

}  // namespace
