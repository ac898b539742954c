// The per-thread spare blocks of reflected-call results.
#include "reflection/internal/ResultBlocks.h"

#include <new>

namespace PlexaUnified::detail {

namespace {

// A spare block holds the link to the next one.
struct SpareBlock {
    SpareBlock* next;
};

// The calling thread's spare blocks. A result is nearly always released on the thread that
// made it, so a plain per-thread list serves the hot path without a lock; a block released on
// another thread joins that thread's list. `room` is how many more blocks the list may take:
// zero until the thread first keeps one (when its release at the thread's end is arranged) and
// again once that release has run, so the hot path of a release is one comparison. Trivially
// destructible, so reaching it needs no guard; the blocks are freed when the thread ends
// (SpareBlocksRelease). Dynamic TLS model, as the compiler picks it for a shared library: the
// framework keeps no initial-exec TLS.
struct SpareBlocks {
    SpareBlock* head;
    std::size_t room;
    bool releaseArranged;  // SpareBlocksRelease will run at the thread's end
    bool ended;            // it has run: blocks released later are freed at once
};
thread_local SpareBlocks spare = {nullptr, 0, false, false};

struct SpareBlocksRelease {
    ~SpareBlocksRelease() {
        SpareBlocks& own = spare;
        while (own.head != nullptr) {
            SpareBlock* block = own.head;
            own.head = block->next;
            ::operator delete(block);
        }
        own.room = 0;
        own.ended = true;
    }
};

// Arranges, the first time a thread keeps a block, for its blocks to be freed at its end.
void freeAtThreadExit() {
    thread_local SpareBlocksRelease release;
    (void)release;
}

void keep(SpareBlocks& own, void* block) noexcept {
    auto* spareBlock = static_cast<SpareBlock*>(block);
    spareBlock->next = own.head;
    own.head = spareBlock;
    --own.room;
}

// The release when the list has no room: the thread's first kept block, a full list, or a
// thread whose blocks were already freed.
[[gnu::noinline]] void releaseWithoutRoom(SpareBlocks& own, void* block) noexcept {
    if (own.releaseArranged || own.ended) {
        ::operator delete(block);
        return;
    }
    own.releaseArranged = true;
    freeAtThreadExit();
    own.room = kMaxSpareResultBlocks;
    keep(own, block);
}

}  // namespace

void* allocateResultBlock() {
    SpareBlocks& own = spare;
    if (SpareBlock* block = own.head) {
        own.head = block->next;
        ++own.room;
        return block;
    }
    return ::operator new(kResultBlockSize);
}

void releaseResultBlock(void* block) noexcept {
    SpareBlocks& own = spare;
    if (own.room != 0) {
        keep(own, block);
        return;
    }
    releaseWithoutRoom(own, block);
}

}  // namespace PlexaUnified::detail
