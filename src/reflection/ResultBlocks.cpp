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
// another thread joins that thread's list. Trivially destructible, so reaching it needs no
// guard; the blocks are freed when the thread ends (SpareBlocksRelease). Dynamic TLS model, as
// the compiler picks it for a shared library: the framework keeps no initial-exec TLS.
struct SpareBlocks {
    SpareBlock* head;
    std::size_t count;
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
        own.count = 0;
        own.ended = true;
    }
};

// Arranges, the first time a thread keeps a block, for its blocks to be freed at its end.
void freeAtThreadExit() {
    thread_local SpareBlocksRelease release;
    (void)release;
}

}  // namespace

void* allocateResultBlock() {
    SpareBlocks& own = spare;
    if (SpareBlock* block = own.head) {
        own.head = block->next;
        --own.count;
        return block;
    }
    return ::operator new(kResultBlockSize);
}

void releaseResultBlock(void* block) noexcept {
    SpareBlocks& own = spare;
    if (own.count >= kMaxSpareResultBlocks || own.ended) {
        ::operator delete(block);
        return;
    }
    if (!own.releaseArranged) {
        own.releaseArranged = true;
        freeAtThreadExit();
    }
    auto* spareBlock = static_cast<SpareBlock*>(block);
    spareBlock->next = own.head;
    own.head = spareBlock;
    ++own.count;
}

}  // namespace PlexaUnified::detail
