// plexa::Event on a plexa::Mutex and a plexa::Condition.
#include "foundation/Event.h"

#include "foundation/Condition.h"
#include "foundation/Mutex.h"
#include "foundation/ScopedLock.h"

namespace plexa {

// Keeps a flag under a mutex and uses the condition only to wake threads, which then check the
// flag again. set() raises the flag before waking, so a set() with nobody waiting is kept for the
// next wait.
struct Event::State {
    explicit State(bool autoResetMode) : autoReset(autoResetMode) {}
    const bool autoReset;
    bool signalled = false;
    Mutex mutex;
    Condition condition;
};

Event::Event(bool autoReset) : state_(std::make_unique<State>(autoReset)) {}

Event::~Event() = default;

bool Event::set() {
    ScopedLock lock(state_->mutex);
    if (!state_->signalled) {
        state_->signalled = true;
        if (state_->autoReset)
            state_->condition.signal();
        else
            state_->condition.broadcast();
    }
    return true;
}

void Event::reset() {
    ScopedLock lock(state_->mutex);
    state_->signalled = false;
}

bool Event::wait() {
    ScopedLock lock(state_->mutex);
    // Loops because another wait may take the flag before this one gets the mutex back.
    while (!state_->signalled) {
        if (state_->condition.wait(state_->mutex) != 0)
            return false;
    }
    if (state_->autoReset)
        state_->signalled = false;
    return true;
}

bool Event::wait(int timeoutMs) {
    ScopedLock lock(state_->mutex);
    // Must come before the cast below, which would turn -1 into 0xFFFFFFFF, the value of
    // Condition::kInfinite.
    if (timeoutMs < 0)
        return false;
    while (!state_->signalled) {
        if (state_->condition.wait(state_->mutex, static_cast<unsigned>(timeoutMs)) != 0)
            return false;
    }
    if (state_->autoReset)
        state_->signalled = false;
    return true;
}

}  // namespace plexa
