// TovikCoreUtils thread helpers.
#include "TovikCoreUtils/ThreadUtils.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace TovikCoreUtils {

// Asks the kernel for the calling thread's id once per thread, then returns the kept value.
std::uint64_t ThreadUtils::getCurrentThreadId() noexcept {
    thread_local const std::uint64_t id = static_cast<std::uint64_t>(::syscall(SYS_gettid));
    return id;
}

}  // namespace TovikCoreUtils
