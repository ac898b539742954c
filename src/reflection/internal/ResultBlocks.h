// Recycled memory for the results of reflected calls.
#pragma once

#include <cstddef>
#include <memory>

namespace PlexaUnified::detail {

// The size of a recycled result block: a scalar result with its reference counts fits.
inline constexpr std::size_t kResultBlockSize = 96;

// A block of kResultBlockSize bytes, aligned as operator new aligns: from the calling thread's
// spare blocks, or from the general allocator when it has none. Thread-safe.
void* allocateResultBlock();

// Gives back a block of allocateResultBlock() (from any thread): kept among the calling
// thread's spare blocks (at most kMaxSpareResultBlocks of them), otherwise freed. Thread-safe.
void releaseResultBlock(void* block) noexcept;

inline constexpr std::size_t kMaxSpareResultBlocks = 64;

// Serves single objects that fit a result block from the recycled blocks and anything else from
// the general allocator. Stateless: all instances are interchangeable. Under the address
// sanitizer every object comes from the general allocator, so the sanitizer sees each lifetime.
template <typename T>
struct ResultBlockAllocator {
    using value_type = T;
    ResultBlockAllocator() = default;
    template <typename U>
    ResultBlockAllocator(const ResultBlockAllocator<U>&) noexcept {}

    static constexpr bool recycled() {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return sizeof(T) <= kResultBlockSize && alignof(T) <= alignof(std::max_align_t);
#endif
    }
    T* allocate(std::size_t n) {
        if (recycled() && n == 1)
            return static_cast<T*>(allocateResultBlock());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (recycled() && n == 1)
            releaseResultBlock(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const ResultBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace PlexaUnified::detail
