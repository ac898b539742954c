// plexa::Mutex on std::recursive_mutex.
#include "foundation/Mutex.h"

namespace plexa {

Mutex::Mutex() : lock_(std::make_unique<std::recursive_mutex>()) {}

Mutex::~Mutex() = default;

int Mutex::lock() {
    lock_->lock();
    return 0;
}

bool Mutex::tryLock() { return lock_->try_lock(); }

int Mutex::unlock() {
    lock_->unlock();
    return 0;
}

}  // namespace plexa
