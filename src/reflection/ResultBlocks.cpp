// The per-thread spare blocks of reflected-call results.
#include "reflection/internal/ResultBlocks.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace PlexaUnified::detail {

namespace {

// The calling thread's identity, read from its thread pointer (no TLS access): unique among the
// threads alive at any moment.
inline const void* currentThread() noexcept {
#if defined(__x86_64__)
    const void* pointer;
    asm("mov %%fs:0, %0" : "=r"(pointer));
    return pointer;
#elif defined(__aarch64__)
    return __builtin_thread_pointer();
#else
    return nullptr;  // no identity: every release takes the TLS path
#endif
}
#if defined(__x86_64__) || defined(__aarch64__)
constexpr bool kKnowsCurrentThread = true;
#else
constexpr bool kKnowsCurrentThread = false;
#endif

// A spare block holds the link to the next one in its payload.
struct SpareBlock {
    SpareBlock* next;
};

struct SpareList;

// Before the payload every block carries the list of the thread that handed it out, so its
// release can tell without a TLS access whether it runs on that thread.
struct alignas(std::max_align_t) BlockHeader {
    SpareList* owner;
};
constexpr std::size_t kHeaderSize = sizeof(BlockHeader);

// One thread's spare blocks. Only its thread touches `head` and `room`; `thread` names that
// thread (null while no thread holds the list) and is read by any thread releasing a block of
// this list. Lists are never freed: a list whose thread ended goes to a pool and serves a later
// thread, so the owner a block names is always valid memory. `room` is how many more blocks the
// list may take: zero until the thread's release at its end is arranged and again after it ran,
// so the hot path of a release is one comparison.
struct SpareList {
    std::atomic<const void*> thread{nullptr};
    SpareBlock* head = nullptr;
    std::size_t room = 0;
};

// The lists of ended threads, for the next threads. Never destroyed, so a thread ending during
// or after the process's exit still finds it.
struct ListPool {
    std::mutex lock;
    std::vector<SpareList*> free;
};
ListPool& listPool() {
    static ListPool* pool = new ListPool;
    return *pool;
}

// The calling thread's list (null until it first needs one) and whether its end has run.
// Trivially destructible, so reaching it needs no guard. Dynamic TLS model, as the compiler
// picks it for a shared library: the framework keeps no initial-exec TLS.
struct ThreadSlot {
    SpareList* list;
    bool ended;
};
thread_local ThreadSlot slot = {nullptr, false};

void* payloadOf(void* block) noexcept {
    return static_cast<char*>(block) + kHeaderSize;
}
void* blockOf(void* payload) noexcept {
    return static_cast<char*>(payload) - kHeaderSize;
}
BlockHeader& headerOf(void* payload) noexcept {
    return *static_cast<BlockHeader*>(blockOf(payload));
}

// At the thread's end: frees its spare blocks and gives its list back to the pool.
struct ThreadEnd {
    ~ThreadEnd() {
        ThreadSlot& own = slot;
        SpareList* list = own.list;
        own.list = nullptr;
        own.ended = true;
        while (list->head != nullptr) {
            SpareBlock* block = list->head;
            list->head = block->next;
            ::operator delete(blockOf(block));
        }
        list->room = 0;
        list->thread.store(nullptr, std::memory_order_relaxed);
        ListPool& pool = listPool();
        std::lock_guard<std::mutex> guard(pool.lock);
        pool.free.push_back(list);
    }
};

// The calling thread's list, taken from the pool or made on its first use; null once the
// thread's end has run.
[[gnu::noinline]] SpareList* acquireList(ThreadSlot& own) noexcept {
    if (own.ended)
        return nullptr;
    SpareList* list = nullptr;
    try {
        ListPool& pool = listPool();
        {
            std::lock_guard<std::mutex> guard(pool.lock);
            if (!pool.free.empty()) {
                list = pool.free.back();
                pool.free.pop_back();
            }
        }
        if (list == nullptr)
            list = new SpareList;
        thread_local ThreadEnd end;  // arranged once, before the list is in use
        (void)end;
    } catch (...) {
        if (list != nullptr) {  // no room for the thread's end: give the list back unused
            ListPool& pool = listPool();
            std::lock_guard<std::mutex> guard(pool.lock);
            pool.free.push_back(list);
        }
        return nullptr;
    }
    list->thread.store(kKnowsCurrentThread ? currentThread() : nullptr, std::memory_order_relaxed);
    list->room = kMaxSpareResultBlocks;
    own.list = list;
    return list;
}

void keep(SpareList& list, void* payload) noexcept {
    auto* spare = static_cast<SpareBlock*>(payload);
    spare->next = list.head;
    list.head = spare;
    --list.room;
}

// A release the hot path cannot take: on another thread than the block's list's, or into a
// full list. The block joins the calling thread's list when it has room, or is freed.
[[gnu::noinline]] void releaseElsewhere(void* payload) noexcept {
    ThreadSlot& own = slot;
    SpareList* list = own.list ? own.list : acquireList(own);
    if (list != nullptr && list->room != 0) {
        headerOf(payload).owner = list;
        keep(*list, payload);
        return;
    }
    ::operator delete(blockOf(payload));
}

}  // namespace

void* allocateResultBlock() {
    ThreadSlot& own = slot;
    SpareList* list = own.list ? own.list : acquireList(own);
    if (list != nullptr) {
        if (SpareBlock* spare = list->head) {
            list->head = spare->next;
            ++list->room;
            return spare;  // its header names this list already
        }
    }
    void* payload = payloadOf(::operator new(kHeaderSize + kResultBlockSize));
    headerOf(payload).owner = list;
    return payload;
}

void releaseResultBlock(void* payload) noexcept {
    SpareList* list = headerOf(payload).owner;
    // The list names this thread only while this thread holds it, so the thread's own list is
    // served without a TLS access; every other case takes the slow path.
    if (kKnowsCurrentThread && list != nullptr &&
        list->thread.load(std::memory_order_relaxed) == currentThread() && list->room != 0) {
        keep(*list, payload);
        return;
    }
    releaseElsewhere(payload);
}

}  // namespace PlexaUnified::detail
