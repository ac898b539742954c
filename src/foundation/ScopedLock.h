/// @file
/// plexa::ScopedLock: holds a plexa::Mutex for the lifetime of a scope.
#pragma once

#include "foundation/Export.h"
#include "foundation/Mutex.h"

namespace plexa {

/// Locks the mutex on construction and unlocks it on destruction if still held.
///
/// ```
///  plexa::ScopedLock lock(mutex_);
///  ... // mutex_ held here
/// ```
///
/// Thread-affine: use it on the thread that made it. Not copyable.
class PLEXA_EXPORT ScopedLock {
public:
    /// Locks `mutex` until the lock is destroyed or released.
    explicit ScopedLock(Mutex& mutex) : mutex_(&mutex) { mutex_->lock(); }
    ~ScopedLock() {
        if (held_)
            mutex_->unlock();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    /// Releases the mutex before the scope ends; does nothing if already released.
    void unlock() {
        if (held_) {
            held_ = false;
            mutex_->unlock();
        }
    }
    /// Takes the mutex again after unlock(); does nothing if held.
    void lock() {
        if (!held_) {
            mutex_->lock();
            held_ = true;
        }
    }

private:
    Mutex* mutex_;
    bool held_ = true;
};

}  // namespace plexa
