// Tests of plexa::Mutex and plexa::ScopedLock.
#include "foundation/Mutex.h"

#include <gtest/gtest.h>

#include <future>

#include "foundation/ScopedLock.h"

namespace {

// Checks the lock counting of the recursive mutex and the early release by ScopedLock, looking
// from outside: tryLock() on the owning thread would succeed and prove nothing, so the probe runs
// on a new thread and gives back at once what it gets.
bool lockedElsewhere(plexa::Mutex& m) {
    return std::async(std::launch::async,
                      [&] {
                          if (!m.tryLock())
                              return true;
                          m.unlock();
                          return false;
                      })
        .get();
}

TEST(Mutex, IsRecursiveAndHeldUntilUnlockedAsOften) {
    plexa::Mutex m;
    EXPECT_EQ(m.lock(), 0);
    EXPECT_EQ(m.lock(), 0);
    EXPECT_EQ(m.unlock(), 0);
    // Two locks and one unlock leave a count of one, so another thread is still refused.
    EXPECT_TRUE(lockedElsewhere(m));
    EXPECT_EQ(m.unlock(), 0);
    EXPECT_FALSE(lockedElsewhere(m));
}

TEST(ScopedLock, HoldsForTheScopeAndMayReleaseEarly) {
    plexa::Mutex m;
    {
        plexa::ScopedLock lock(m);
        EXPECT_TRUE(lockedElsewhere(m));
        lock.unlock();
        EXPECT_FALSE(lockedElsewhere(m));
        lock.unlock();  // already released: nothing
        lock.lock();
        EXPECT_TRUE(lockedElsewhere(m));
    }
    // The destructor released the lock that lock.lock() had taken again.
    EXPECT_FALSE(lockedElsewhere(m));
}

}  // namespace
