/// @file
/// plexa::Mutex: the recursive lock of the threading kit.
#pragma once

#include <memory>
#include <mutex>

#include "foundation/Export.h"

namespace plexa {

/// A recursive mutex: the thread that holds it may lock it again and must unlock it as often.
/// Used with plexa::ScopedLock and plexa::Condition. Thread-safe. Not copyable.
class PLEXA_EXPORT Mutex {
public:
    /// Allocation failure propagates std::bad_alloc.
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    /// Blocks until the calling thread holds the lock; 0.
    int lock() {
        lock_->lock();
        return 0;
    }
    /// Takes the lock if no other thread holds it; true when taken (then unlock() as usual).
    [[nodiscard]] bool tryLock() { return lock_->try_lock(); }
    /// Releases one level of the calling thread's hold; 0. The caller must hold the lock.
    int unlock() {
        lock_->unlock();
        return 0;
    }

private:
    std::unique_ptr<std::recursive_mutex> lock_;
};

}  // namespace plexa
