// IncomingCallPool: method calls kept for reuse between the bus thread and the dispatcher thread.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "bus/internal/BusMessages.h"

namespace PlexaUnified::Bus {

// Keeps up to `kKept` answered calls, so the next calls the bus thread reads reuse their block,
// texts and argument list instead of allocating them on the bus thread and freeing them on the
// dispatcher thread. A call comes back emptied: its arguments are released at once, and a text
// or argument list grown beyond a small size is released too, so the pool never holds more than
// a few kilobytes whatever the calls carried.
//
//   auto call = pool.take();   // bus thread: fill it and queue it
//   pool.give(std::move(call)); // dispatcher thread, once it is answered
//
// Thread-safety: `take` and `give` may be called from any thread.
class IncomingCallPool {
public:
    static constexpr std::size_t kKept = 16;
    // The largest capacity a kept text or argument list keeps.
    static constexpr std::size_t kKeptTextCapacity = 256;
    static constexpr std::size_t kKeptArgumentCapacity = 8;

    // An empty call: a kept one when there is one, else a new one.
    std::shared_ptr<IncomingCall> take();
    // Empties `call` and keeps it, unless the pool is full or someone else still refers to it.
    void give(std::shared_ptr<IncomingCall> call);
    // How many calls are kept now.
    std::size_t kept();

private:
    std::mutex lock_;
    std::vector<std::shared_ptr<IncomingCall>> kept_;
};

}  // namespace PlexaUnified::Bus
