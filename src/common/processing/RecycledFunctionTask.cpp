// Recycled memory for the function tasks of the dispatchers and the pool.
#include "common/processing/internal/RecycledFunctionTask.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <typeinfo>
#include <utility>

#include "common/processing/internal/FutexLock.h"
#include "foundation/FunctionTask.h"

namespace PlexaUnified {
namespace Processing {

namespace {

// The function tasks made here, told apart from every other task by their exact type. Final and
// in this unnamed namespace, so no other code derives from it or overrides its getName(), and
// its type comparison is one pointer comparison.
class RecycledTask final : public TovikCoreUtils::FunctionTask {
public:
    using TovikCoreUtils::FunctionTask::FunctionTask;
};

#if !defined(__SANITIZE_ADDRESS__)
// Function tasks are made on the enqueuing thread and destroyed on the running thread, so the
// general-purpose allocator would serve every one from its shared arena, under its lock, on
// both sides. Their memory is recycled instead: a thread collects the blocks it frees in a
// magazine of its own and hands a full magazine to a shared depot, from which an enqueuing
// thread takes a full magazine when its own runs dry; the depot's lock is taken once per
// kMagazineSize tasks. The depot keeps at most kMaxSpareMagazines magazines; beyond that,
// blocks go back to the general allocator.
constexpr std::size_t kBlockSize = 128;
constexpr std::size_t kMagazineSize = 32;
constexpr std::size_t kMaxSpareMagazines = 64;

struct Magazine {
    std::size_t count = 0;
    void* blocks[kMagazineSize];
};

void freeMagazine(Magazine* magazine) noexcept {
    for (std::size_t i = 0; i < magazine->count; ++i)
        ::operator delete(magazine->blocks[i]);
    delete magazine;
}

class BlockDepot {
public:
    Magazine* takeFull() noexcept {
        std::lock_guard<FutexLock> lock(lock_);
        if (count_ == 0)
            return nullptr;
        return full_[--count_];
    }
    // False when the depot is full; the caller keeps the magazine.
    bool putFull(Magazine* magazine) noexcept {
        std::lock_guard<FutexLock> lock(lock_);
        if (count_ == kMaxSpareMagazines)
            return false;
        full_[count_++] = magazine;
        return true;
    }

private:
    std::atomic<int> lockWord_{0};
    FutexLock lock_{lockWord_};
    std::size_t count_ = 0;
    Magazine* full_[kMaxSpareMagazines] = {};
};

// Never destroyed: detached pool threads may still free blocks while the process exits.
BlockDepot& depot() {
    static BlockDepot* const instance = new BlockDepot;
    return *instance;
}

// The calling thread's two magazines: blocks to hand out and freed blocks being collected.
// Trivially destructible, so reaching them needs no guard; they are handed back when the
// thread ends by keepUntilThreadExit(). They use the dynamic TLS model the compiler picks for a
// shared library (one __tls_get_addr call per allocation and per release), not initial-exec:
// an initial-exec variable marks the library STATIC_TLS, and a host that has already used the
// loader's static-TLS reserve could then not dlopen the framework at all. (TLS descriptors
// would be cheaper, but this glibc's descriptor path for a library loaded late does not keep
// the vector registers the compiler expects it to keep.)
struct ThreadMagazines {
    Magazine* handOut;
    Magazine* collect;
};
thread_local ThreadMagazines magazines = {nullptr, nullptr};

struct MagazinesHandBack {
    ~MagazinesHandBack() {
        for (Magazine* magazine : {magazines.handOut, magazines.collect}) {
            if (magazine == nullptr)
                continue;
            if (magazine->count == kMagazineSize && depot().putFull(magazine))
                continue;
            freeMagazine(magazine);
        }
        magazines = {nullptr, nullptr};
    }
};

// Called whenever the thread comes to hold a magazine (rarely: once per magazine); arranges,
// the first time, for the thread's magazines to be handed back at its end.
void keepUntilThreadExit() {
    thread_local MagazinesHandBack handBack;
    (void)handBack;
}

void* allocateBlock() {
    ThreadMagazines& own = magazines;
    if (own.handOut == nullptr || own.handOut->count == 0) {
        if (own.collect != nullptr && own.collect->count > 0) {
            std::swap(own.handOut, own.collect);
        } else if (Magazine* full = depot().takeFull()) {
            delete own.handOut;
            own.handOut = full;
            keepUntilThreadExit();
        } else {
            return ::operator new(kBlockSize);
        }
    }
    return own.handOut->blocks[--own.handOut->count];
}

void deallocateBlock(void* block) noexcept {
    ThreadMagazines& own = magazines;
    if (own.collect == nullptr) {
        own.collect = new (std::nothrow) Magazine;
        if (own.collect == nullptr) {
            ::operator delete(block);
            return;
        }
        keepUntilThreadExit();
    }
    own.collect->blocks[own.collect->count++] = block;
    if (own.collect->count == kMagazineSize) {
        if (depot().putFull(own.collect)) {
            own.collect = nullptr;
        } else {
            for (std::size_t i = 0; i < kMagazineSize; ++i)
                ::operator delete(own.collect->blocks[i]);
            own.collect->count = 0;
        }
    }
}

// Serves single objects that fit a block from the recycled blocks; anything else from the
// general allocator. Stateless: all instances are interchangeable.
template <typename T>
struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <typename U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    static constexpr bool fitsBlock() {
        return sizeof(T) <= kBlockSize && alignof(T) <= alignof(std::max_align_t);
    }
    T* allocate(std::size_t n) {
        if (fitsBlock() && n == 1)
            return static_cast<T*>(allocateBlock());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (fitsBlock() && n == 1)
            deallocateBlock(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

#endif  // !__SANITIZE_ADDRESS__

}  // namespace

std::shared_ptr<plexa::Task> makeRecycledFunctionTask(std::function<void()>&& function,
                                                      const std::string& name) {
#if defined(__SANITIZE_ADDRESS__)
    return std::make_shared<RecycledTask>(std::move(function), name);
#else
    return std::allocate_shared<RecycledTask>(RecyclingAllocator<RecycledTask>(),
                                              std::move(function), name);
#endif
}

const std::type_info& recycledFunctionTaskType = typeid(RecycledTask);

}  // namespace Processing
}  // namespace PlexaUnified
