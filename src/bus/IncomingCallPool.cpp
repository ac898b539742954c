// IncomingCallPool: method calls kept for reuse between the bus thread and the dispatcher thread.
#include "bus/internal/IncomingCallPool.h"

#include <string>
#include <utility>

namespace PlexaUnified::Bus {

namespace {

// clear() keeps the buffer for the next call, which is what makes reuse cheap. A buffer above the
// limit is swapped into a temporary and freed, so one huge text does not stay in the pool. A
// capacity equal to the limit is kept.
void empty(std::string& text) {
    if (text.capacity() > IncomingCallPool::kKeptTextCapacity) {
        std::string().swap(text);
    } else {
        text.clear();
    }
}

}  // namespace

std::shared_ptr<IncomingCall> IncomingCallPool::take() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!kept_.empty()) {
            std::shared_ptr<IncomingCall> call = std::move(kept_.back());
            kept_.pop_back();
            return call;
        }
    }
    // Allocates after the lock is released, so the other thread does not wait for it.
    return std::make_shared<IncomingCall>();
}

// The caller must move its pointer in: a copy left behind makes the count 2, and the call is not
// reused.
void IncomingCallPool::give(std::shared_ptr<IncomingCall> call) {
    if (!call || call.use_count() != 1) {
        return;  // another owner still reads it: it is freed with its last reference
    }
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (kept_.size() >= kKept) {
            return;
        }
    }
    // Cleaned outside the lock, while this is the only owner.
    call->id = 0;
    for (std::string* text :
         {&call->sender, &call->path, &call->interface, &call->member, &call->signature}) {
        empty(*text);
    }
    if (call->arguments.capacity() > kKeptArgumentCapacity) {
        std::vector<BusValue>().swap(call->arguments);
    } else {
        call->arguments.clear();
    }
    std::lock_guard<std::mutex> lock(lock_);
    // Tested again, as another thread may have filled the pool during the cleaning.
    if (kept_.size() < kKept) {
        kept_.push_back(std::move(call));
    }
}

std::size_t IncomingCallPool::kept() {
    std::lock_guard<std::mutex> lock(lock_);
    return kept_.size();
}

}  // namespace PlexaUnified::Bus
