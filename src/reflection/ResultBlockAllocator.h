/// @file
/// Recycled memory for the results of reflected calls.
#pragma once

#include <cstddef>
#include <memory>

#include "foundation/Export.h"

namespace PlexaUnified::detail {

/// The size of a recycled result block: a scalar result with its reference counts fits. Code
/// compiled against this header decides with it which objects go into a block, so the blocks of
/// later versions may grow, never shrink.
inline constexpr std::size_t kResultBlockSize = 96;

/// The most spare blocks one thread keeps.
inline constexpr std::size_t kMaxSpareResultBlocks = 64;

/// A block of kResultBlockSize bytes, aligned as operator new aligns: from the calling thread's
/// spare blocks, or from the general allocator when it has none. Thread-safe.
PLEXA_EXPORT void* allocateResultBlock();

/// Gives back a block of allocateResultBlock() (from any thread): kept among the calling
/// thread's spare blocks (at most kMaxSpareResultBlocks of them), otherwise freed. Thread-safe.
PLEXA_EXPORT void releaseResultBlock(void* block) noexcept;

/// Serves single objects that fit a result block from the recycled blocks and anything else from
/// the general allocator. Stateless: all instances are interchangeable. Under the address
/// sanitizer every object comes from the general allocator, so the sanitizer sees each lifetime.
/// The allocator of `TypedReturnValue<T>::make`, which code compiled against this header inlines:
/// a result made in a plug-in and released in the framework (or the reverse) goes back to the
/// spare blocks of the releasing thread.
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
    /// Ends the life of an object this allocator's block holds: an object of exactly the class
    /// allocate_shared made there, so its own destructor is called without a virtual dispatch.
    template <typename U>
    void destroy(U* p) noexcept {
        p->U::~U();
    }
    template <typename U>
    bool operator==(const ResultBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace PlexaUnified::detail
